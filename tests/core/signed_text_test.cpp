// What a pass file's signature covers, found in its bytes: the members of the
// top-level object, the cuts that take out the signatures and the later
// re-measures, and the statement that is signed.
#include "core/signed_text.h"

#include <gtest/gtest.h>

#include <string>

namespace wl {
namespace {

// The value of "a" hides a quote, brace, bracket and comma inside an escaped string. "b" nests an
// object, an array and the string "]". A scanner that counted brackets or split at commas without
// tracking strings would cut these wrongly, yet four members must come out in written order.
TEST(SignedText, MembersAreFoundWhateverTheirValuesHold) {
    const std::string text =
        "{\n    \"a\": \"a \\\"quoted\\\" } ] , text\",\n    \"b\": [ {\"c\": [1, 2]}, \"]\", -1.5e3 ],\n"
        "    \"d\": {\"e\": {}}, \"f\": true\n}\n";
    const auto members = topLevelMembers(text);
    ASSERT_TRUE(members);
    ASSERT_EQ(members->size(), 4u);
    EXPECT_EQ((*members)[0].key, "a");
    EXPECT_EQ((*members)[1].key, "b");
    // valueBegin and valueEnd are a half-open byte range into text, so the substring is the array
    // exactly as written, inner spaces included.
    EXPECT_EQ(text.substr((*members)[1].valueBegin, (*members)[1].valueEnd - (*members)[1].valueBegin),
              "[ {\"c\": [1, 2]}, \"]\", -1.5e3 ]");
    // elements holds half-open offset pairs, one for each top-level element of an array value. The
    // middle one is the string "]", whose bracket must not close the array.
    ASSERT_EQ((*members)[1].elements.size(), 3u);
    const auto [begin, end] = (*members)[1].elements[1];
    EXPECT_EQ(text.substr(begin, end - begin), "\"]\"");
    EXPECT_EQ((*members)[3].key, "f");
    // keyBegin points at the key's opening quote, not its first letter.
    EXPECT_EQ(text[(*members)[3].keyBegin], '"');
}

TEST(SignedText, TextsThatAreNotOneObjectHaveNoMembers) {
    // Each text fails in its own way: empty, an array at the top, an unclosed object, a missing
    // colon, a trailing comma, a second value after the object, an unclosed string, a mismatched
    // bracket and a missing value. Each must give an empty optional.
    for (const std::string text : {"", "[1]", "{", "{\"a\": 1", "{\"a\" 1}", "{\"a\": 1,}", "{\"a\": 1} {}",
                                   "{\"a\": \"open}", "{\"a\": [1, 2}", "{\"a\": }"})
        EXPECT_FALSE(topLevelMembers(text)) << text;
    // An empty object and surrounding spaces, tabs and CR LF are accepted. So is a raw newline
    // inside a string.
    EXPECT_TRUE(topLevelMembers("{}"));
    EXPECT_TRUE(topLevelMembers(" \r\n{ \"a\" : null }\r\n"));
    EXPECT_TRUE(topLevelMembers("{\"a\": \"line\nend\"}")) << "as the JSON reader takes it";
    // Nesting deeper than any pass file is refused, not followed down the stack.
    EXPECT_FALSE(topLevelMembers("{\"a\": " + std::string(100000, '[') + std::string(100000, ']') + "}"));
}

// The cut takes a member out as if it had never been written.
TEST(SignedText, TheSignaturesAreCutWithTheSeparatorThatJoinsThem) {
    // Taking out a middle member also drops the comma after it, and taking out the last member
    // drops the comma before it, so what is left still parses as an object. The compact text shows
    // that no whitespace is assumed. With no signatures member, the bytes come back unchanged.
    const std::string middle = "{\n    \"a\": 1,\n    \"signatures\": [\n        {}\n    ],\n    \"version\": 1\n}\n";
    EXPECT_EQ(signedPortion(middle, 0).bytes, "{\n    \"a\": 1,\n    \"version\": 1\n}\n");
    const std::string last = "{\n    \"a\": 1,\n    \"signatures\": []\n}\n";
    EXPECT_EQ(signedPortion(last, 0).bytes, "{\n    \"a\": 1\n}\n");
    const std::string compact = "{\"signatures\":[1],\"a\":2}";
    EXPECT_EQ(signedPortion(compact, 0).bytes, "{\"a\":2}");
    const std::string none = "{\n    \"a\": 1\n}\n";
    EXPECT_EQ(signedPortion(none, 0).bytes, none);
}

// The second argument is how many re-measure entries the signature covers. With 0,
// secondMeasurements goes entirely. With 1, only its first element stays and the comma after it
// goes. With 2, both stay. The signatures member is cut every time.
TEST(SignedText, EachSignatureCoversTheReMeasuresUpToItsOwn) {
    const std::string text =
        "{\n    \"measurements\": [],\n    \"secondMeasurements\": [\n        {\n            \"n\": 1\n        },\n"
        "        {\n            \"n\": 2\n        }\n    ],\n    \"signatures\": [],\n    \"version\": 1\n}\n";
    EXPECT_EQ(signedPortion(text, 0).bytes, "{\n    \"measurements\": [],\n    \"version\": 1\n}\n");
    EXPECT_EQ(signedPortion(text, 1).bytes,
              "{\n    \"measurements\": [],\n    \"secondMeasurements\": [\n        {\n            \"n\": 1\n        }\n"
              "    ],\n    \"version\": 1\n}\n");
    EXPECT_EQ(signedPortion(text, 2).bytes,
              "{\n    \"measurements\": [],\n    \"secondMeasurements\": [\n        {\n            \"n\": 1\n        },\n"
              "        {\n            \"n\": 2\n        }\n    ],\n    \"version\": 1\n}\n");
    // Asking for 3 re-measures when only 2 exist reports MissingRemeasure instead of bytes.
    const SignedPortion missing = signedPortion(text, 3);
    EXPECT_EQ(missing.fault, PortionFault::MissingRemeasure);
}

TEST(SignedText, AKeyWrittenTwiceOrATextThatIsNoObjectHasNoPortion) {
    // A key written twice is refused, and the refusal names the key. A text that never closes its
    // object gives NotAnObject.
    const SignedPortion twice = signedPortion("{\"measurements\": [], \"a\": 1, \"measurements\": [1]}", 0);
    EXPECT_EQ(twice.fault, PortionFault::RepeatedKey);
    EXPECT_EQ(twice.key, "measurements");
    EXPECT_EQ(signedPortion("{\"a\": 1", 0).fault, PortionFault::NotAnObject);
}

// Sections come back sorted by key, so "a" comes before "b" though written after it. Each key is
// paired with the SHA-256 of its value's bytes exactly as written, quotes and inner spaces
// included.
TEST(SignedText, SectionsAreTheDigestsOfEachValueInTheOrderOfTheKeys) {
    const std::string text = "{\"b\": [1, 2], \"a\": \"x\"}";
    const Sections s = sectionsOf(text);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].first, "a");
    EXPECT_EQ(s[0].second, sha256("\"x\""));
    EXPECT_EQ(s[1].first, "b");
    EXPECT_EQ(s[1].second, sha256("[1, 2]"));
}

TEST(SignedText, TheStatementIsLinesInAFixedOrder) {
    PassSignatureFields f;
    f.official = "Ada Official";
    f.publicKey.fill(0xab);
    f.signedAt = "2026-12-13T14:35:00";
    f.remeasures = 1;
    f.sha256 = sha256("x");
    f.sections = {{"video", sha256("v")}, {"details", sha256("d")}};
    std::string abab;
    for (int i = 0; i < 32; ++i) abab += "ab";
    // Section lines are sorted by key, so details comes before video although f lists them the
    // other way round. The 32-byte public key is written as 64 lowercase hex digits, and every
    // line, the last included, ends in a newline.
    const std::string expected = "Wakeline pass signature 1\n"
                                 "official: Ada Official\n"
                                 "public-key: " + abab + "\n"
                                 "signed: 2026-12-13T14:35:00\n"
                                 "remeasures: 1\n"
                                 "sha256: " + hexText(sha256("x")) + "\n"
                                 "section details: " + hexText(sha256("d")) + "\n"
                                 "section video: " + hexText(sha256("v")) + "\n";
    EXPECT_EQ(passSignatureMessage(f), expected);
    // Non-ASCII letters and commas are signable, but newline and tab are refused. A newline in a
    // field would let it add a line such as "remeasures: 0" to the statement.
    EXPECT_TRUE(isSignableText("Ada Official, Zürich"));
    EXPECT_FALSE(isSignableText("Ada\nremeasures: 0"));
    EXPECT_FALSE(isSignableText(std::string("tab\there")));
}

}  // namespace
}  // namespace wl
