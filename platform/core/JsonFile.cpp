#include "platform/core/JsonFile.h"

#include <cstdio>
#include <map>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/core/ReadFile.h"

namespace td {

namespace fs = std::filesystem;

namespace {

// "line:column" of a byte offset; columns count characters, both from 1. An offset at or past
// the end names the place just after the last character.
std::string place(std::string_view text, size_t offset) {
    size_t line = 1, column = 1;
    // Clamping lets an error reported at the end of input be placed without reading past the text.
    // Offset 4 in "ab\ncd" passes a, b, the newline and c, giving 2:2, the place of d.
    const size_t end = std::min(offset, text.size());
    for (size_t i = 0; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++line;
            column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++column;  // continuation bytes belong to the character before
        }
    }
    return std::to_string(line) + ":" + std::to_string(column);
}

// Length of the well-formed UTF-8 sequence at text[i], or 0 when it is not one.
size_t utf8_length(std::string_view text, size_t i) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative and fail every
    // range test below. The caller must pass i inside the text.
    auto at = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = at(i);
    if (c < 0x80) return 1;
    size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
    // 0xC0 and 0xC1 could only start overlong forms, so they fall through to 0 together with stray
    // continuation bytes.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;  // no overlong forms
        // For example ED A0 80 would encode U+D800; A0 is above 9F, so it is refused.
        if (c == 0xED) hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    // Must come before the reads below: a text ending in E2 82 needs three bytes but has two, and
    // gives 0.
    if (i + n > text.size()) return 0;
    if (at(i + 1) < lo || at(i + 1) > hi) return 0;
    for (size_t k = 2; k < n; ++k)
        if ((at(i + k) & 0xC0) != 0x80) return 0;
    return n;
}

// Checks the encoding and the nesting before the parser sees the text, so that both are
// reported with their place. Strings and comments are skipped for the nesting count.
std::string prescan(std::string_view text) {
    enum class State { Plain, String, LineComment, BlockComment } state = State::Plain;
    int depth = 0;
    size_t i = 0;
    // The mark is stepped over, not cut off, so offsets still count from the start of the text.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
    while (i < text.size()) {
        const size_t n = utf8_length(text, i);
        if (n == 0) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(text[i]));
            return place(text, i) + ": not UTF-8 text (byte " + hex + ")";
        }
        // For a multi-byte character this is the lead byte, which equals none of the ASCII marks
        // tested below; i += n then steps over the whole character.
        const char c = text[i];
        switch (state) {
            case State::Plain:
                if (c == '"') {
                    state = State::String;
                } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
                    state = State::LineComment;
                    ++i;
                } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
                    state = State::BlockComment;
                    ++i;
                } else if (c == '[' || c == '{') {
                    // Counts before comparing: the 200th open bracket passes and the 201st is
                    // reported at its own place.
                    if (++depth > kMaxJsonDepth)
                        return place(text, i) + ": nested deeper than " +
                               std::to_string(kMaxJsonDepth) + " levels";
                } else if ((c == ']' || c == '}') && depth > 0) {
                    // Bracket kinds are not matched here, and a surplus closer leaves the depth at
                    // 0; both are left to the parser.
                    --depth;
                }
                break;
            case State::String:
                // Only these two escapes affect where a string ends. In "a\\" the backslashes are
                // taken as a pair, so the quote after them closes the string.
                if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\'))
                    ++i;
                else if (c == '"')
                    state = State::Plain;
                break;
            case State::LineComment:
                if (c == '\n') state = State::Plain;
                break;
            case State::BlockComment:
                if (c == '*' && i + 1 < text.size() && text[i + 1] == '/') {
                    state = State::Plain;
                    ++i;
                }
                break;
        }
        i += n;
    }
    // A string or comment still open at the end is not reported here; the parser judges the
    // syntax.
    return "";
}

// Builds the document as the parser reports it. The library's own builder finds each key of an
// ordered object by a linear search, so an object of n keys took n^2/2 comparisons; here every
// open ordered object keeps an index of its keys. A repeated key keeps its first place and takes
// the last value, as the library's builder does.
template <class J>
class Builder {
public:
    explicit Builder(J& root) : root_(root) {}

    bool null() { return put(nullptr); }
    bool boolean(bool v) { return put(v); }
    bool number_integer(typename J::number_integer_t v) { return put(v); }
    bool number_unsigned(typename J::number_unsigned_t v) { return put(v); }
    bool number_float(typename J::number_float_t v, const typename J::string_t&) { return put(v); }
    bool string(typename J::string_t& v) { return put(std::move(v)); }
    bool binary(typename J::binary_t& v) { return put(J::binary(std::move(v))); }
    bool start_object(std::size_t) {
        open(put(J::object()));
        return true;
    }
    bool key(typename J::string_t& k) {
        auto& object = stack_.back()->template get_ref<typename J::object_t&>();
        if constexpr (std::is_same_v<J, nlohmann::json>) {
            pending_ = &object[k];  // a tree: logarithmic already
        } else {
            // ordered_map is a vector of pairs: append without its linear search.
            auto& items = static_cast<typename J::object_t::Container&>(object);
            auto& index = keys_.back();
            if (auto it = index.find(k); it != index.end()) {
                pending_ = &items[it->second].second;
            } else {
                index.emplace(k, items.size());
                items.emplace_back(std::move(k), nullptr);
                pending_ = &items.back().second;
            }
        }
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) {
        open(put(J::array()));
        return true;
    }
    bool end_array() { return close(); }

private:
    template <class V>
    J* put(V&& v) {
        if (stack_.empty()) {
            root_ = J(std::forward<V>(v));
            return &root_;
        }
        J& top = *stack_.back();
        if (top.is_array()) {
            auto& a = top.template get_ref<typename J::array_t&>();
            a.emplace_back(std::forward<V>(v));
            return &a.back();
        }
        *pending_ = J(std::forward<V>(v));
        return pending_;
    }
    void open(J* container) {
        stack_.push_back(container);
        keys_.emplace_back();
    }
    bool close() {
        stack_.pop_back();
        keys_.pop_back();
        return true;
    }

    J& root_;
    std::vector<J*> stack_;
    std::vector<std::unordered_map<std::string, size_t>> keys_;  // ordered objects only
    J* pending_ = nullptr;
};

// The builder, with the place and kind of the first error kept.
template <class J>
class Sax {
public:
    explicit Sax(J& out) : dom_(out) {}
    using Dom = Builder<J>;

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(typename J::number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(typename J::number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(typename J::number_float_t v, const typename J::string_t& s) {
        return dom_.number_float(v, s);
    }
    bool string(typename J::string_t& v) { return dom_.string(v); }
    bool binary(typename J::binary_t& v) { return dom_.binary(v); }
    bool start_object(std::size_t n) { return dom_.start_object(n); }
    bool key(typename J::string_t& v) { return dom_.key(v); }
    bool end_object() { return dom_.end_object(); }
    bool start_array(std::size_t n) { return dom_.start_array(n); }
    bool end_array() { return dom_.end_array(); }

    // Answers the parser itself instead of forwarding to dom_; returning false stops the parse.
    bool parse_error(std::size_t position, const std::string& last_token,
                     const nlohmann::detail::exception& e) {
        if (!failed_) {
            failed_ = true;
            if (e.id == 406) {  // a number no double holds: point at its first digit
                // For a number, position is the count of bytes read through its end. In "[1e999]"
                // that is 6, less the token's 5 gives offset 1, column 2.
                offset_ = position >= last_token.size() ? position - last_token.size() : 0;
                what_ = "number out of range";
            } else {
                // The library counts the byte it stopped at, so the offset is one less; 0 stays 0.
                offset_ = position > 0 ? position - 1 : 0;
                what_ = e.what();
                // "[json.exception.parse_error.101] parse error at line 2, column 18: ..."
                if (auto at = what_.find("column "); at != std::string::npos)
                    if (auto colon = what_.find(": ", at); colon != std::string::npos)
                        what_ = what_.substr(colon + 2);
            }
        }
        return false;
    }

    bool failed() const { return failed_; }
    size_t offset() const { return offset_; }
    const std::string& what() const { return what_; }

private:
    Dom dom_;
    bool failed_ = false;
    size_t offset_ = 0;
    std::string what_;
};

template <class J>
std::string parse_any(std::string_view text, const std::string& name, J& out) {
    out = nullptr;
    if (std::string e = prescan(text); !e.empty()) return name + ": " + e;
    try {
        J doc;
        Sax<J> sax(doc);
        // Strict mode also refuses anything but white space and comments after the document, as in
        // "{} x".
        const bool ok = J::sax_parse(text, &sax, nlohmann::detail::input_format_t::json,
                                     /*strict=*/true, /*ignore_comments=*/true);
        if (!ok || sax.failed()) {
            if (sax.failed()) return name + ": " + place(text, sax.offset()) + ": " + sax.what();
            return name + ": not valid JSON";
        }
        out = std::move(doc);
        return "";
    } catch (const std::exception& e) {
        return name + ": not valid JSON: " + e.what();  // out of memory and the like
    }
}

template <class J>
std::string read_any(const fs::path& file, J& out, const std::string& name) {
    // The label is settled before reading, so read and parse errors name the file alike.
    const std::string label = name.empty() ? file.string() : name;
    out = nullptr;
    std::string bytes;
    if (std::string e = read_file_bytes(file, bytes); !e.empty()) return label + ": " + e;
    return parse_any(bytes, label, out);
}

}  // namespace

std::string parse_json(std::string_view text, const std::string& name, nlohmann::json& out) {
    return parse_any(text, name, out);
}

std::string parse_json(std::string_view text, const std::string& name,
                       nlohmann::ordered_json& out) {
    return parse_any(text, name, out);
}

std::string read_json_file(const fs::path& file, nlohmann::json& out, const std::string& name) {
    return read_any(file, out, name);
}

std::string read_json_file(const fs::path& file, nlohmann::ordered_json& out,
                           const std::string& name) {
    return read_any(file, out, name);
}

std::string read_file_bytes(const fs::path& file, std::string& out) {
    return read_regular_file(file, out, kMaxJsonFileBytes);
}

}  // namespace td
