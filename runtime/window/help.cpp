// Finding the runtime's help file, and the help book shown when it is not
// an HTML help file.
#include <cctype>
#include <mutex>
#include <vector>
#include <string>
#include <utility>

#include "runtime/window/boxes.h"
#include "runtime/window/commands.h"
#include "runtime/window/globals.h"

namespace rv {

// When FRVDL_HLP is set, its value is split at the last '/' and the last '.'. A missing name
// becomes FRVDL and a missing extension becomes HLP. For example, "docs/my" gives "docs/my.HLP"
// and ".htm" gives "FRVDL.htm". If that path does not exist, the bare "FRVDL.HLP" is returned.
// Without the variable, FRVDL.HLP is looked for on the search path.
std::string locate_help_file() {
    bool set = false;
    std::string value = plat::env_value("FRVDL_HLP", &set);
    if (set) {
        // Directory, name and extension; missing parts take the defaults.
        size_t slash = value.find_last_of('/');
        std::string dir = slash == std::string::npos ? "" : value.substr(0, slash + 1);
        std::string base = slash == std::string::npos ? value : value.substr(slash + 1);
        size_t dot = base.find_last_of('.');
        std::string name = dot == std::string::npos ? base : base.substr(0, dot);
        std::string ext = dot == std::string::npos ? "" : base.substr(dot + 1);
        if (name.empty()) name = "FRVDL";
        if (ext.empty()) ext = "HLP";
        std::string path = dir + name + "." + ext;
        if (plat::file_exists(path)) return path;
        return "FRVDL.HLP";
    }
    std::string found = plat::search_path("FRVDL.HLP");
    // A found path longer than 292 characters is not used, and the bare name is returned instead.
    if (!found.empty() && found.size() <= 292) return found;
    return "FRVDL.HLP";
}

namespace {

// This lock guards g_last_help. Each show function writes it through record_help, and
// last_help_request reads it.
std::mutex g_help_lock;
HelpRequest g_last_help;

void record_help(HelpRequest request) {
    std::lock_guard<std::mutex> l(g_help_lock);
    g_last_help = std::move(request);
}

// The runtime's own help book: an index, one topic per standard command
// (each help context opens the topic of its command), and help on the
// viewer itself.
struct Topic {
    int command;
    // This is the help context number that opens this topic. Several commands have none.
    int context;  // 0: none
    const char* title;
    const char* body;
};

// Each entry becomes a page named after its command. Context numbers do not match command numbers:
// context 1015 opens cmd1006, Size To Fit.
const Topic kTopics[] = {
    {1000, 1000, "Exit", "Closes the window and ends the program. Keys: Ctrl+C, when Exit is on the menu bar."},
    {1001, 0, "Select Text",
     "Pauses the program and starts marking text in the active window. Mark with the mouse or the arrow keys; "
     "Copy puts the marked text on the clipboard, Esc ends marking."},
    {1002, 0, "Select Graphics",
     "Pauses the program and starts marking a rectangle of the active window's picture. Copy puts it on the "
     "clipboard, Esc ends marking."},
    {1003, 0, "Select All", "Pauses the program and marks the whole window, ready for Copy."},
    {1004, 1002, "Copy",
     "Copies what is marked to the clipboard and lets the program go on. Keys: Ctrl+Insert, while Copy is on the "
     "menu bar and enabled."},
    {1006, 1015, "Size To Fit",
     "Shows the whole picture of the active window scaled to the window, or again at its own size with scroll "
     "bars. A check mark shows which."},
    {1007, 1016, "Full Screen",
     "Shows the picture of the active window scaled over the whole screen. Alt+Enter or Esc comes back."},
    {1008, 1012, "Pause",
     "Stops the program where it is; the status bar reads Paused and the program's own menu items are gray. "
     "Keys: Ctrl+S."},
    {1009, 1013, "Resume", "Lets a paused program go on; the status bar reads Running. Keys: Ctrl+Q or Esc."},
    {1010, 1010, "Cascade", "Arranges the windows overlapping, each caption visible."},
    {1011, 1011, "Tile", "Arranges the windows side by side, filling the frame."},
    {1012, 1009, "Arrange Icons", "Lines up the minimised windows along the bottom of the frame."},
    {1015, 1008, "Status Bar",
     "Shows or hides the status bar: the program's state on the left (Running, Paused, Finished) and the "
     "runtime's message on the right."},
    {1016, 0, "Contents", "Opens this help at its index."},
    {1017, 0, "Using Help", "Opens the help on using the help viewer."},
    {1018, 1001, "About", "Shows what the program is."},
    {1019, 1017, "Print", "Prints the active window."},
    {1020, 1018, "Save", "Saves the picture of the active window as a bitmap file."},
    {1021, 1007, "Paste", "Takes the text on the clipboard as typed input for the program's next reads."},
    {1022, 1014, "Clear Paste", "Throws away pasted input that has not been read yet."},
    {1023, 1004, "Input", "Brings forward the window that waits for typed input."},
};

// For example, 1006 gives "cmd1006". The same name is used as a page key and as an rvhelp: link
// target.
std::string topic_name(int command) { return "cmd" + std::to_string(command); }

// Title and body go into the page as raw HTML. Every page ends with links to the index and to the
// using page.
std::string page(const std::string& title, const std::string& body) {
    return "<html><head><title>" + title + "</title></head><body><h2>" + title + "</h2>" + body +
           "<p><a href=\"rvhelp:index\">Index</a> &middot; <a href=\"rvhelp:using\">Using Help</a></p></body></html>";
}

// Topic pages come in table order, followed by "index" and "using". The index links every topic in
// the same order.
std::vector<plat::HelpPage> book() {
    std::vector<plat::HelpPage> pages;
    std::string index = "<p>The commands of the window's menus:</p><ul>";
    for (const Topic& t : kTopics) {
        index += "<li><a href=\"rvhelp:" + topic_name(t.command) + "\">" + t.title + "</a></li>";
        pages.push_back({topic_name(t.command), page(t.title, std::string("<p>") + t.body + "</p>")});
    }
    index += "</ul>";
    pages.push_back({"index", page("Help Index", index)});
    pages.push_back({"using",
                     page("Using Help",
                          "<p>Choose a topic in the index to read about it; underlined words lead to other topics. "
                          "To get help on a menu item, open the menu, move to the item and press F1.</p>"
                          "<p>Contents on the Help menu opens the index. When a help file of HTML pages is found "
                          "(named by the variable FRVDL_HLP, or FRVDL.HLP on the search path), it is shown "
                          "instead of this book.</p>")});
    return pages;
}

// The extension check ignores case, so "HELP.HTM" counts and "FRVDL.HLP" does not. A path without
// a dot is never HTML.
bool is_html(const std::string& path) {
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos) return false;
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == "htm" || ext == "html";
}

// Shows `topic` of the book, or the located help file when it is HTML.
void show(const std::string& topic, const std::string& file, const std::string& anchor) {
    // The lambda captures the arguments by reference. This holds because on_message waits until
    // the message thread has run it.
    on_message([&] {
        // Only an HTML file goes to the file viewer, with a failure page in case it cannot be
        // read. An empty path or any other file shows the built-in book at `topic`.
        if (!file.empty() && is_html(file)) {
            std::string failure = "<html><body><h2>Help not available</h2><p>The help file \"" + file +
                                  "\" cannot be read.</p></body></html>";
            plat::help_viewer_show_file(file, anchor, failure);
        } else {
            plat::help_viewer_show_book(book(), topic);
        }
    });
}

}  // namespace

// Context 0 never matches. An unknown context opens the index, while context 1016 opens cmd1007,
// Full Screen.
std::string help_topic_of_context(int context) {
    for (const Topic& t : kTopics)
        if (t.context != 0 && t.context == context) return topic_name(t.command);
    return "index";
}

void help_show_context(int context) {
    record_help({HelpRequest::Context, context, help_file_name()});
    // The HTML file gets the anchor "context" followed by the number, for example "context1016".
    // The book uses the topic instead.
    show(help_topic_of_context(context), help_file_name(), "context" + std::to_string(context));
}

void help_show_contents() {
    record_help({HelpRequest::Contents, 0, help_file_name()});
    show("index", help_file_name(), "");
}

void help_show_using() {
    // Using Help records no file and always shows the book's own "using" page.
    record_help({HelpRequest::Using, 0, ""});
    show("using", "", "");
}

// The request is copied out under the lock, so the caller gets a consistent snapshot.
HelpRequest last_help_request() {
    std::lock_guard<std::mutex> l(g_help_lock);
    return g_last_help;
}

}  // namespace rv

// The path is located once per process, on the first call. Later changes to FRVDL_HLP are not seen
// here. The string is never freed, so the returned pointer stays valid.
const char* help_file_name() {
    static std::once_flag once;
    static std::string* name = nullptr;
    std::call_once(once, [] { name = new std::string(rv::locate_help_file()); });
    return name->c_str();
}
