// The bare toolkit twin of the launcher's start-up, doing the same visible
// work: a fixed-size main window with the launcher's menu bar (the same five
// menus and 34 item labels, separators included), an MDI area holding one
// maximised child that shows a 1024 x 768 grey picture with "Logo.bmp" at
// (290, 170) and the four title lines drawn twice (white, then 0x505050 two
// pixels right and down) in a 30-pixel-high face of the classic set, and a
// status bar that goes once the title is drawn. Run in the course folder.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QScrollArea>
#include <QStatusBar>
#include <algorithm>
#include <cmath>

namespace {

// The launcher's menu bar: each menu's title, then its items ("-" is a
// separator).
const char* const kMenus[][18] = {
    {"&Aulas", "&Sumário", "Aula 0&1", "Aula 0&2", "Aula 0&3", "Aula 0&4", "Aula 0&5", "Aula 0&6", "Aula 0&7",
     "Aula 0&8", "Aula 0&9", "Aula 1&0", "A&ula 11", "Au&la 12", nullptr},
    {"&Complemento", "Aula 1&3", "Aula 1&4", "Aula 1&5", nullptr},
    {"I&mprimir", "&Escolher a Aula", nullptr},
    {"&Informações", "&Home Page", "-", "&Enviar Email", "-", "&Sobre", "&Advertência", "&Curriculum", "-",
     "Links em &Português", "Links in E&nglish", "-", "Link \"&Valdoro\"", "Link \"&Quenlid\"", "Link \"&Marbeck\"",
     "Link \"&Orvessa\"", "Link \"&Wimbrel\"", nullptr},
    {"&Sair", "&Sair", nullptr},
};
// The rest of the fourth menu (more than one row of the table holds).
const char* const kMoreLinks[] = {
    "Link \"&Juvetta\"", "Link \"&Kelmora\"", "Link \"&Ubrion\"", "-", "Como Citar Este &Trabalho", "-"};

struct TitleLine {
    const char* text;
    int x, y;
};
const TitleLine kTitle[] = {
    {"Métodos Numéricos Aplicados", 175, 40},
    {"à Engenharia das Estruturas I", 170, 80},
    {"Dinâmica de Estruturas e", 200, 350},
    {"Controle Ativo de Ruído e Vibração I", 100, 390},
};

void add_item(QMenu* menu, const char* label) {
    if (label[0] == '-' && label[1] == '\0')
        menu->addSeparator();
    else
        menu->addAction(QString::fromUtf8(label));
}

// The launcher's title face: registered from the classic set, its pixel size
// chosen so that the whole cell is 30 pixels high.
QFont title_font() {
    for (const char* dir : {"/usr/share/fonts/truetype/wine", "/usr/share/wine/fonts"}) {
        const QString path = QDir(QString::fromLatin1(dir)).filePath(QStringLiteral("tahoma.ttf"));
        if (QFile::exists(path)) {
            QFontDatabase::addApplicationFont(path);
            break;
        }
    }
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleStrategy(QFont::PreferOutline);
    font.setKerning(false);
    font.setPixelSize(30);
    const int cell = QFontMetrics(font).height();
    if (cell > 0 && cell != 30) font.setPixelSize(std::max(1, static_cast<int>(std::lround(30.0 * 30 / cell))));
    return font;
}

void draw_title(QPainter& p, int dx, int dy) {
    const int ascent = QFontMetrics(p.font()).ascent();
    for (const TitleLine& line : kTitle) p.drawText(line.x + dx, line.y + dy + ascent, QString::fromUtf8(line.text));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow frame;
    frame.setWindowTitle("twin");
    for (const auto& rows : kMenus) {
        QMenu* menu = frame.menuBar()->addMenu(QString::fromUtf8(rows[0]));
        for (int i = 1; rows[i] != nullptr; ++i) add_item(menu, rows[i]);
        if (&rows == &kMenus[3])
            for (const char* label : kMoreLinks) add_item(menu, label);
    }
    frame.statusBar()->showMessage("Running");
    auto* mdi = new QMdiArea;
    frame.setCentralWidget(mdi);

    QImage image(1024, 768, QImage::Format_RGB32);
    image.fill(QColor(0x90, 0x90, 0x90));
    QPainter p(&image);
    QImage logo;
    if (logo.load(QStringLiteral("Logo.bmp"), "BMP")) p.drawImage(290, 170, logo);
    p.setFont(title_font());
    p.setPen(Qt::white);
    draw_title(p, 0, 0);
    p.setPen(QColor(0x50, 0x50, 0x50));
    draw_title(p, 2, 2);
    p.end();

    auto* view = new QScrollArea;
    auto* label = new QLabel;
    label->setPixmap(QPixmap::fromImage(image));
    view->setWidget(label);
    QMdiSubWindow* child = mdi->addSubWindow(view);
    child->setWindowTitle("Graphic1");
    frame.statusBar()->hide();
    // The launcher's frame: 745 x 445 client pixels, not resizable.
    frame.setFixedSize(745, 445 + frame.menuBar()->sizeHint().height());
    frame.show();
    child->showMaximized();
    return app.exec();
}
