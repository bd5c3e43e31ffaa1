/*
 * Turns the text of a runtime manifest into a library path and runtime name, or into the reason it
 * was refused. Reading a file ends in the same parse as reading text: a recursive-descent parser
 * first builds the whole JSON tree, then the needed members are looked up in it, and the first one
 * that fails the check ends the reading. Resolving the library path is a separate step, because it
 * needs the manifest's own location, which the parsed result does not carry.
 */
#include "platform/openxr/openxr_manifest.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/system_text.h"

namespace openxr {

namespace {

// The kind says which field counts: text for a string, members for an object, items for an array.
// Booleans and numbers keep only their kind; their values are dropped.
struct JsonValue {
    enum Kind { null, boolean, number, string, array, object } kind = null;
    std::string text; // a string's value
    std::vector<std::pair<std::string, JsonValue>> members;
    std::vector<JsonValue> items;

    // The first of duplicate names wins. A value that is not an object has no members and so
    // yields null, which lets a caller look inside it without checking its kind. The pointer is
    // into this tree and lives no longer than it.
    const JsonValue* member(const char* name) const
    {
        for (const auto& m : members)
            if (m.first == name)
                return &m.second;
        return nullptr;
    }
};

// Just enough JSON (RFC 8259) to read a manifest; deeper than any manifest nests is
// refused rather than recursed into.
class JsonParser {
public:
    // Only a reference is kept, so the text must outlive the parser.
    explicit JsonParser(const std::string& text) : text_(text) { }

    // Nothing but white space may follow the value: "{} x" stops at byte 3 of 4 and is refused.
    bool parse(JsonValue& value)
    {
        if (!parseValue(value, 0))
            return false;
        skipSpace();
        return at_ == text_.size();
    }
    size_t position() const { return at_; }

private:
    void skipSpace()
    {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }
    // Consumes the character only on a match, so after a failure the caller can try another one at
    // the same place.
    bool take(char c)
    {
        skipSpace();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    // The comparison is cut off at the end of the text, so a short tail is a mismatch. Nothing is
    // consumed then, and the next word can be tried.
    bool word(const char* w)
    {
        const size_t length = std::char_traits<char>::length(w);
        if (text_.compare(at_, length, w) != 0)
            return false;
        at_ += length;
        return true;
    }
    // Four hex digits reach at most 0xFFFF, so three bytes are enough. For example, 0xE9 becomes
    // C3 A9 and 0x20AC becomes E2 82 AC.
    static void appendUtf8(std::string& out, unsigned code)
    {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    bool parseString(std::string& out)
    {
        if (!take('"'))
            return false;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"')
                return true;
            // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed,
            // and would be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size())
                return false;
            const char e = text_[at_++];
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out += e;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                unsigned code = 0;
                if (at_ + 4 > text_.size() || std::sscanf(text_.substr(at_, 4).c_str(), "%4x", &code) != 1)
                    return false;
                at_ += 4;
                appendUtf8(out, code);
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }
    bool parseValue(JsonValue& value, int depth)
    {
        // The root is at depth 0, so 33 nested levels pass and the next is refused, which bounds
        // the stack used.
        if (depth > 32)
            return false;
        skipSpace();
        if (at_ >= text_.size())
            return false;
        const char c = text_[at_];
        if (c == '"') {
            value.kind = JsonValue::string;
            return parseString(value.text);
        }
        if (c == '{') {
            ++at_;
            value.kind = JsonValue::object;
            if (take('}'))
                return true;
            // A comma must be followed by another member: in {"a":1,} the string parser meets the
            // brace and fails.
            do {
                std::pair<std::string, JsonValue> member;
                skipSpace();
                if (!parseString(member.first) || !take(':') || !parseValue(member.second, depth + 1))
                    return false;
                value.members.push_back(std::move(member));
            } while (take(','));
            return take('}');
        }
        if (c == '[') {
            ++at_;
            value.kind = JsonValue::array;
            if (take(']'))
                return true;
            do {
                value.items.emplace_back();
                if (!parseValue(value.items.back(), depth + 1))
                    return false;
            } while (take(','));
            return take(']');
        }
        if (word("true") || word("false")) {
            value.kind = JsonValue::boolean;
            return true;
        }
        // The kind is already null in a fresh value, so there is nothing to set.
        if (word("null"))
            return true;
        // The number is skipped, not converted. An empty run means no value starts here, which
        // also refuses [1,].
        const size_t start = at_;
        while (at_ < text_.size() && std::string("+-0123456789.eE").find(text_[at_]) != std::string::npos)
            ++at_;
        value.kind = JsonValue::number;
        return at_ > start;
    }

    const std::string& text_;
    size_t at_ = 0;
};

// A leading separator counts too, so network paths and paths from the drive's root are absolute;
// "C:x.dll" is not.
bool isAbsolute(const std::wstring& path)
{
    const bool drive = path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
    return drive || (!path.empty() && (path[0] == L'\\' || path[0] == L'/'));
}

} // namespace

ManifestReading parseRuntimeManifest(const std::string& text)
{
    ManifestReading reading;
    JsonValue root;
    JsonParser parser(text);
    if (!parser.parse(root) || root.kind != JsonValue::object) {
        reading.problem = "not valid JSON (at byte " + std::to_string(parser.position()) + ")";
        return reading;
    }
    const JsonValue* version = root.member("file_format_version");
    if (!version || version->kind != JsonValue::string) {
        reading.problem = "no \"file_format_version\" string";
        return reading;
    }
    unsigned major = 0, minor = 0, patch = 0;
    // All three numbers must be read: "1.0" yields two and is refused.
    if (std::sscanf(version->text.c_str(), "%u.%u.%u", &major, &minor, &patch) != 3 || major != 1 || minor != 0 ||
        patch != 0) {
        reading.problem = "file_format_version \"" + version->text + "\" is not 1.0.0";
        return reading;
    }
    const JsonValue* runtime = root.member("runtime");
    const JsonValue* library = runtime ? runtime->member("library_path") : nullptr;
    if (!library || library->kind != JsonValue::string) {
        reading.problem = "no \"runtime\" with a \"library_path\" string";
        return reading;
    }
    reading.libraryPath = library->text;
    // The name is optional: missing or not a string, it stays empty and is no problem.
    if (const JsonValue* name = runtime->member("name"); name && name->kind == JsonValue::string)
        reading.runtimeName = name->text;
    return reading;
}

ManifestReading readRuntimeManifest(const std::wstring& path)
{
    // Binary mode keeps line ends as they are, so the byte position in a problem matches the file.
    std::ifstream file(path.c_str(), std::ios::binary);
    if (!file) {
        ManifestReading reading;
        reading.problem = "cannot be read";
        return reading;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return parseRuntimeManifest(text.str());
}

std::wstring runtimeLibraryPath(const std::wstring& manifest, const std::string& libraryPath)
{
    const std::wstring library = widen(libraryPath);
    if (library.find_first_of(L"\\/") == std::wstring::npos || isAbsolute(library))
        return library;
    // The separator is kept with the folder: "C:\rt\a.json" and "bin\x.dll" give
    // "C:\rt\bin\x.dll". A manifest path without a folder adds nothing.
    const size_t folderEnd = manifest.find_last_of(L"\\/");
    return (folderEnd == std::wstring::npos ? std::wstring() : manifest.substr(0, folderEnd + 1)) + library;
}

} // namespace openxr
