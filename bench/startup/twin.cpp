// The bare toolkit twin of the launcher's start-up: a main window with a menu
// bar, an MDI area holding one child that shows a 1024 x 768 image (grey,
// with a dark title band like the launcher's), and a status bar.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QScrollArea>
#include <QStatusBar>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow frame;
    frame.setWindowTitle("twin");
    for (const char* title : {"&Aulas", "&Complemento", "I&mprimir", "&Informa\u00e7\u00f5es", "&Sair"}) {
        QMenu* menu = frame.menuBar()->addMenu(QString::fromUtf8(title));
        for (int i = 0; i < 8; ++i) menu->addAction(QString("Item %1").arg(i));
    }
    auto* mdi = new QMdiArea;
    frame.setCentralWidget(mdi);
    QImage image(1024, 768, QImage::Format_RGB32);
    image.fill(QColor(0x90, 0x90, 0x90));
    QPainter p(&image);
    p.fillRect(100, 40, 460, 40, QColor(0x50, 0x50, 0x50));
    p.end();
    auto* view = new QScrollArea;
    auto* label = new QLabel;
    label->setPixmap(QPixmap::fromImage(image));
    view->setWidget(label);
    QMdiSubWindow* child = mdi->addSubWindow(view);
    child->setWindowTitle("Graphic1");
    frame.statusBar()->showMessage("Running");
    frame.resize(770, 520);
    frame.show();
    child->showMaximized();
    return app.exec();
}
