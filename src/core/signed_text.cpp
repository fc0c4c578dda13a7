/*
 * Finds the byte spans of a pass file's top-level JSON members by following only its brackets,
 * quotes and separators, then derives from them the bytes a signature covers, one digest per
 * member, and the text that is signed. Scanner walks the text once, recording each top-level
 * member's key, key start and value span and, for an array value, each element's span; deeper
 * values are only checked for balance. signedPortion cuts "signatures" first and then scans the
 * shortened text again before handling the re-measures. sectionsOf and passSignatureMessage sort
 * by key bytes, so the order members are written in does not change their output.
 */
#include "core/signed_text.h"

#include <algorithm>

namespace wl {

namespace {

// As deep as the JSON reader goes (a pass file nests about 8 deep).
constexpr int kMaxDepth = 1024;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// true, false, null and numbers: letters, digits, signs and points.
bool isScalarChar(char c) {
    // A run of these is taken as a scalar without checking that it is a valid literal, since
    // values are never parsed.
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '+' || c == '-' ||
           c == '.';
}

class Scanner {
public:
    explicit Scanner(std::string_view text) : t_(text) {}

    // Succeeds only when the whole text is one object with nothing but whitespace after it.
    std::optional<std::vector<JsonMember>> object() {
        std::vector<JsonMember> members;
        space();
        if (!take('{')) return std::nullopt;
        space();
        if (!take('}')) {
            for (;;) {
                space();
                JsonMember m;
                m.keyBegin = i_;
                if (!at('"') || !string()) return std::nullopt;
                // Skips the opening quote and drops both quotes: a key "ab" with keyBegin 5 leaves
                // i_ at 9, giving substr(6, 2).
                m.key = std::string(t_.substr(m.keyBegin + 1, i_ - m.keyBegin - 2));
                space();
                if (!take(':')) return std::nullopt;
                space();
                m.valueBegin = i_;
                // Depth 1 is the top-level value; only here is an element list passed, so only
                // top-level arrays record element spans.
                if (!value(1, &m.elements)) return std::nullopt;
                m.valueEnd = i_;
                members.push_back(std::move(m));
                space();
                if (take(',')) continue;
                if (take('}')) break;
                return std::nullopt;
            }
        }
        space();
        if (i_ != t_.size()) return std::nullopt;
        return members;
    }

private:
    bool at(char c) const { return i_ < t_.size() && t_[i_] == c; }
    bool take(char c) {
        if (!at(c)) return false;
        ++i_;
        return true;
    }
    void space() {
        while (i_ < t_.size() && isSpace(t_[i_])) ++i_;
    }

    // At the opening quote; leaves i_ after the closing one. Any other byte
    // may stand in a string (the JSON reader takes raw control characters too).
    bool string() {
        ++i_;
        while (i_ < t_.size()) {
            const char c = t_[i_];
            if (c == '"') {
                ++i_;
                return true;
            }
            // A backslash skips the byte it escapes, so \" does not end the string; a trailing
            // backslash moves i_ past the end, and the loop exits with false.
            i_ += c == '\\' ? 2 : 1;
        }
        return false;
    }

    bool value(int depth, std::vector<std::pair<std::size_t, std::size_t>>* elements) {
        if (depth > kMaxDepth || i_ >= t_.size()) return false;
        if (at('"')) return string();
        if (take('{')) {
            space();
            if (take('}')) return true;
            for (;;) {
                space();
                if (!at('"') || !string()) return false;
                space();
                if (!take(':')) return false;
                space();
                // Nested containers record nothing; they are only checked to be balanced.
                if (!value(depth + 1, nullptr)) return false;
                space();
                if (take(',')) continue;
                return take('}');
            }
        }
        if (take('[')) {
            space();
            if (take(']')) return true;
            for (;;) {
                space();
                const std::size_t begin = i_;
                if (!value(depth + 1, nullptr)) return false;
                // Each element span runs from its first to its last byte, excluding the whitespace
                // around it.
                if (elements) elements->push_back({begin, i_});
                space();
                if (take(',')) continue;
                return take(']');
            }
        }
        const std::size_t begin = i_;
        while (i_ < t_.size() && isScalarChar(t_[i_])) ++i_;
        // An empty run means an unexpected byte such as a stray comma, so the value fails.
        return i_ > begin;
    }

    std::string_view t_;
    std::size_t i_ = 0;
};

std::optional<std::size_t> indexOf(const std::vector<JsonMember>& members, std::string_view key) {
    for (std::size_t k = 0; k < members.size(); ++k)
        if (members[k].key == key) return k;
    return std::nullopt;
}

// Cuts member k with the separator that joins it to the next member, or to
// the one before when it is the last.
void cutMember(std::string& text, const std::vector<JsonMember>& m, std::size_t k) {
    // With a next member, the cut runs from this key's quote to the next key's quote, taking the
    // comma and whitespace; for the last member, it runs from the previous value's end, taking the
    // comma before it.
    std::size_t begin = m[k].keyBegin, end = m[k].valueEnd;
    if (k + 1 < m.size()) end = m[k + 1].keyBegin;
    else if (k > 0) begin = m[k - 1].valueEnd;
    text.erase(begin, end - begin);
}

}  // namespace

std::optional<std::vector<JsonMember>> topLevelMembers(std::string_view text) { return Scanner(text).object(); }

SignedPortion signedPortion(std::string_view text, int remeasures) {
    SignedPortion p;
    auto members = topLevelMembers(text);
    if (!members) {
        p.fault = PortionFault::NotAnObject;
        return p;
    }
    // Keys are compared as written, so two spellings of one key with different escapes are not
    // caught here.
    for (std::size_t a = 0; a < members->size(); ++a)
        for (std::size_t b = a + 1; b < members->size(); ++b)
            if ((*members)[a].key == (*members)[b].key) {
                p.fault = PortionFault::RepeatedKey;
                p.key = (*members)[a].key;
                return p;
            }
    p.bytes = std::string(text);
    if (const auto k = indexOf(*members, kSignaturesKey)) {
        cutMember(p.bytes, *members, *k);
        // The cut moved every later offset, so the re-measure spans must come from a fresh scan.
        members = topLevelMembers(p.bytes);
        if (!members) {  // cannot happen: what is left of an object is an object
            p.fault = PortionFault::NotAnObject;
            return p;
        }
    }
    const auto k = indexOf(*members, kRemeasuresKey);
    // A signature covering no re-measures covers the file without the whole member.
    if (remeasures <= 0) {
        if (k) cutMember(p.bytes, *members, *k);
        return p;
    }
    const auto count = static_cast<std::size_t>(remeasures);
    // A value that is not an array has no elements, so it faults here whenever any re-measure is
    // required.
    if (!k || (*members)[*k].elements.size() < count) {
        p.fault = PortionFault::MissingRemeasure;
        return p;
    }
    const auto& elements = (*members)[*k].elements;
    // Keeps the first count elements: with count 2 of 3, it erases from the end of element 2 to
    // the end of element 3, leaving the whitespace before the closing bracket.
    if (elements.size() > count)
        p.bytes.erase(elements[count - 1].second, elements.back().second - elements[count - 1].second);
    return p;
}

Sections sectionsOf(std::string_view portion) {
    Sections out;
    const auto members = topLevelMembers(portion);
    if (!members) return out;
    for (const JsonMember& m : *members)
        out.emplace_back(m.key, sha256(portion.substr(m.valueBegin, m.valueEnd - m.valueBegin)));
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

std::string passSignatureMessage(const PassSignatureFields& f) {
    std::string m = "Wakeline pass signature 1\n";
    m += "official: " + f.official + "\n";
    m += "public-key: " + hexText(f.publicKey) + "\n";
    m += "signed: " + f.signedAt + "\n";
    m += "remeasures: " + std::to_string(f.remeasures) + "\n";
    m += "sha256: " + hexText(f.sha256) + "\n";
    Sections sections = f.sections;
    // Sorts a copy, so the caller's order is left as it is.
    std::sort(sections.begin(), sections.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [key, digest] : sections) m += "section " + key + ": " + hexText(digest) + "\n";
    return m;
}

bool isSignableText(std::string_view text) {
    // Refuses bytes below 0x20 and DEL, so no line end can split a line of the message.
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
}

}  // namespace wl
