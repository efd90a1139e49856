// Reading "korva.ini": the course's own addresses.
#include "app/course_settings.h"

#include <cstring>
#include <fstream>

#include "app/course_addresses.h"

namespace korva {
namespace {

// The file read by load_course_settings, relative to the working directory, and the name that
// every warning line starts with.
constexpr const char* kFileName = "korva.ini";
constexpr const char* kMailto = "mailto:";

enum class Kind { Web, Mail };

// One accepted key: its lowercase name, the CourseAddresses member it writes through a pointer to
// member, and the check its value must pass.
struct Key {
    const char* name;
    std::string CourseAddresses::*field;
    Kind kind;
};

// Names are matched against the lowered key, so each name here must be all lowercase; "juvetta"
// defaults to the program folder, not to a single page.
const Key kKeys[] = {
    {"home", &CourseAddresses::home, Kind::Web},
    {"email", &CourseAddresses::email, Kind::Mail},
    {"curriculum", &CourseAddresses::curriculum, Kind::Web},
    {"valdoro", &CourseAddresses::valdoro, Kind::Web},
    {"quenlid", &CourseAddresses::quenlid, Kind::Web},
    {"marbeck", &CourseAddresses::marbeck, Kind::Web},
    {"orvessa", &CourseAddresses::orvessa, Kind::Web},
    {"wimbrel", &CourseAddresses::wimbrel, Kind::Web},
    {"juvetta", &CourseAddresses::juvetta, Kind::Web},
    {"kelmora", &CourseAddresses::kelmora, Kind::Web},
    {"ubrion", &CourseAddresses::ubrion, Kind::Web},
};

bool blank(char c) { return c == ' ' || c == '\t'; }

// Drops spaces and tabs only, at both ends; a text of blanks alone gives an empty string.
std::string trim(const std::string& s) {
    size_t first = 0, end = s.size();
    while (first < end && blank(s[first])) ++first;
    while (end > first && blank(s[end - 1])) --end;
    return s.substr(first, end - first);
}

// Lowers ASCII letters only; accented bytes stay as they are.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool starts_with_nocase(const std::string& s, const char* prefix) {
    return lower(s.substr(0, std::strlen(prefix))) == prefix;
}

// The single-byte form of a UTF-8 text; false when it is not UTF-8 or holds
// a character beyond Latin-1.
bool utf8_to_latin1(const std::string& in, std::string& out) {
    out.clear();
    // Only one- and two-byte sequences are taken, as Latin-1 ends at 0xFF; e.g. C3 A9 gives (0x03
    // << 6) | 0x29 = 0xE9, 'é'.
    for (size_t i = 0; i < in.size();) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            i += 1;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < in.size() && (static_cast<unsigned char>(in[i + 1]) & 0xC0) == 0x80) {
            unsigned code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(in[i + 1]) & 0x3Fu);
            // Rejects overlong forms of ASCII, such as C1 81, and anything that decodes above
            // 0xFF.
            if (code < 0x80 || code > 0xFF) return false;
            out += static_cast<char>(code);
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

// C0 and C1 controls and DEL, in the single-byte form.
bool holds_control(const std::string& latin1) {
    for (char ch : latin1) {
        unsigned char c = static_cast<unsigned char>(ch);
        // Bytes 0x80 to 0x9F are what U+0080 to U+009F decode to, so the C1 range is tested in the
        // single-byte form.
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F)) return true;
    }
    return false;
}

bool holds_blank(const std::string& s) { return s.find_first_of(" \t") != std::string::npos; }

// An address that a browser opens: http:// or https:// and a host.
bool web_address(const std::string& v) {
    size_t rest = starts_with_nocase(v, "https://") ? 8 : starts_with_nocase(v, "http://") ? 7 : 0;
    return rest != 0 && rest < v.size() && v[rest] != '/';
}

bool mail_char(char c, const char* extra) {
    // strchr also finds the terminator of extra, so this accepts a NUL byte; the explicit '\0'
    // tests in mail_address are what refuse it.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::strchr(extra, c);
}

// name@domain: the usual characters of a local part, domain labels of
// letters, digits and hyphens.
bool mail_address(const std::string& v) {
    size_t at = v.find('@');
    // Exactly one '@', with at least one byte on each side.
    if (at == std::string::npos || at == 0 || at + 1 >= v.size() || v.find('@', at + 1) != std::string::npos)
        return false;
    for (size_t i = 0; i < at; ++i)
        if (v[i] == '\0' || !mail_char(v[i], "!#$%&'*+/=?^_`{|}~.-")) return false;
    const std::string domain = v.substr(at + 1);
    // domain is non-empty here, so front and back are valid.
    if (domain.front() == '.' || domain.back() == '.' || domain.find("..") != std::string::npos) return false;
    for (char c : domain)
        if (c == '\0' || !mail_char(c, ".-")) return false;
    return true;
}

// Why `value` cannot be the address of `key`, or empty when it can.
std::string fault(const Key& key, const std::string& raw, std::string& value) {
    // The first failing check names the reason; the length limit counts the raw UTF-8 bytes, so
    // 1500 'é' (3000 bytes) fail although their single-byte form has 1500.
    if (raw.empty()) return "o valor está vazio";
    if (raw.size() > kLongestAddress) return "o valor passa de 2000 bytes";
    // Fills value, which every later check reads instead of raw.
    if (!utf8_to_latin1(raw, value)) return "o valor não é texto UTF-8 de caracteres latinos";
    if (holds_control(value)) return "o valor contém um caractere de controle";
    if (holds_blank(value)) return "o endereço contém espaços (um comentário começa só no início da linha)";
    if (key.kind == Kind::Mail) {
        if (starts_with_nocase(value, kMailto)) return "escreva o endereço de e-mail sem \"mailto:\"";
        if (!mail_address(value)) return "\"email\" aceita só um endereço de e-mail simples (nome@domínio)";
    } else if (!web_address(value)) {
        return std::string("\"") + key.name + "\" aceita só um endereço http:// ou https://";
    }
    return {};
}

// A null stream silences the warning; the line is skipped all the same.
void warn(std::FILE* warnings, int line, const std::string& why) {
    if (warnings) std::fprintf(warnings, "%s, linha %d: %s; linha ignorada\n", kFileName, line, why.c_str());
}

// Holds the built-ins from static initialisation on, so course_addresses can be read before
// load_course_settings runs.
CourseAddresses g_addresses = built_in_addresses();

}  // namespace

CourseAddresses built_in_addresses() {
    CourseAddresses a;
    a.home = kHomePage;
    // Skips the "mailto:" prefix of kEmail, so email holds the bare address, as korva.ini values
    // must.
    a.email = kEmail + std::strlen(kMailto);
    a.curriculum = kCurriculum;
    a.valdoro = kValdoro;
    a.quenlid = kQuenlid;
    a.marbeck = kMarbeck;
    a.orvessa = kOrvessa;
    a.wimbrel = kWimbrel;
    a.juvetta = kProgramFolder;
    a.kelmora = kKelmora;
    a.ubrion = kUbrion;
    return a;
}

CourseAddresses read_course_settings(const std::string& path, std::FILE* warnings) {
    // Each field keeps its built-in value unless a valid line replaces it; of two valid lines with
    // the same key, the later one wins.
    CourseAddresses a = built_in_addresses();
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file gives the built-ins and writes no warning.
    if (!in) return a;
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        if (number == 1 && text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);  // byte-order mark
        // The file is read in binary, so the '\r' of a CRLF line is removed here, before trimming.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        const std::string line = trim(text);
        // Only a line whose first non-blank byte is '#' is a comment.
        if (line.empty() || line[0] == '#') continue;
        // The first '=' splits key from value, so a value may itself hold '=', as a query string
        // does.
        size_t equals = line.find('=');
        if (equals == std::string::npos) {
            warn(warnings, number, "falta o sinal \"=\" entre a chave e o endereço");
            continue;
        }
        const std::string name = lower(trim(line.substr(0, equals)));
        const Key* key = nullptr;
        for (const Key& k : kKeys)
            if (name == k.name) key = &k;
        if (!key) {
            const std::string written = trim(line.substr(0, equals));
            std::string latin1;
            // The written key is quoted only when it is Latin-1 UTF-8 without controls; otherwise
            // the warning leaves it out.
            const bool printable = utf8_to_latin1(written, latin1) && !holds_control(latin1);
            warn(warnings, number, printable ? "chave desconhecida \"" + written + "\"" : "chave desconhecida");
            continue;
        }
        std::string value;
        const std::string why = fault(*key, trim(line.substr(equals + 1)), value);
        if (!why.empty()) {
            warn(warnings, number, why);
            continue;
        }
        // Stores the single-byte form that fault produced, not the raw UTF-8 text.
        a.*(key->field) = value;
    }
    return a;
}

// A reference to the one shared object, so a reference held across load_course_settings sees the
// new addresses.
const CourseAddresses& course_addresses() { return g_addresses; }

// Replaces every address at once with the built-ins overlaid by korva.ini in the working
// directory, warnings going to stderr.
void load_course_settings() { g_addresses = read_course_settings(kFileName, stderr); }

}  // namespace korva
