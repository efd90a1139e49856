// The help viewer: one window showing HTML help, either the runtime's own
// book (pages handed over by the runtime, linked as "rvhelp:NAME") or an
// HTML help file from disk.
#include <QFile>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <map>

#include "runtime/platform/qt_glue.h"

namespace rv::plat {

namespace {

class HelpBrowser : public QTextBrowser {
public:
    std::map<QString, QString> book;  // page name -> HTML

    QVariant loadResource(int type, const QUrl& url) override {
        if (url.scheme() == QLatin1String("rvhelp")) {
            auto it = book.find(url.path());
            if (it != book.end()) return it->second;
            return QStringLiteral("<html><body><p>This help topic is missing.</p></body></html>");
        }
        return QTextBrowser::loadResource(type, url);
    }
};

HelpBrowser* g_viewer = nullptr;  // message thread; made on first use
QString g_topic;                  // what the viewer was last asked to show

HelpBrowser* viewer() {
    if (!g_viewer) {
        g_viewer = new HelpBrowser;
        g_viewer->setWindowTitle(QStringLiteral("Help"));
        g_viewer->setOpenExternalLinks(false);
        g_viewer->resize(560, 480);
    }
    return g_viewer;
}

void bring_up(HelpBrowser* v) {
    v->show();
    v->raise();
    v->activateWindow();
}

}  // namespace

void help_viewer_show_book(const std::vector<HelpPage>& book, const std::string& topic) {
    HelpBrowser* v = viewer();
    v->book.clear();
    for (const HelpPage& p : book) v->book[qs(p.name)] = qs(p.html);
    QUrl url(QStringLiteral("rvhelp:") + qs(topic));
    g_topic = url.toString();
    v->clearHistory();
    v->setSource(url, QTextDocument::HtmlResource);
    // Same source again: load it anew all the same.
    v->reload();
    bring_up(v);
}

void help_viewer_show_file(const std::string& path, const std::string& anchor, const std::string& failure_html) {
    HelpBrowser* v = viewer();
    QString file = qs(path);
    QFile probe(file);
    if (!probe.open(QIODevice::ReadOnly)) {
        g_topic = QString();
        v->clearHistory();
        v->setHtml(qs(failure_html));
        bring_up(v);
        return;
    }
    probe.close();
    QUrl url = QUrl::fromLocalFile(file);
    if (!anchor.empty()) url.setFragment(qs(anchor));
    g_topic = url.toString();
    v->clearHistory();
    v->setSource(url, QTextDocument::HtmlResource);
    v->reload();
    bring_up(v);
}

HelpViewerState help_viewer_state() {
    HelpViewerState st;
    if (!g_viewer) return st;
    st.visible = g_viewer->isVisible();
    st.topic = ls(g_topic);
    st.text = ls(g_viewer->toPlainText());
    return st;
}

void help_viewer_close() {
    if (g_viewer) g_viewer->hide();
}

}  // namespace rv::plat
