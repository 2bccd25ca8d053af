/*
 * Runs mail texts through ForEachMailPart and checks which attachments come out, under what names,
 * with what bytes, and how the walk ended. Walk is the common path: it collects the reported parts
 * and the final TMailEnd, which the tests then compare with what a table row or a single test
 * expects. A part without a name is called "part N", where N is its place among the reported
 * parts. LooksLikeMail is tested apart from the walk, on the first bytes of a file.
 */
#include "avMail.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "TempDir.h"

namespace fq {
namespace {

using namespace std::string_literals;

// Truncated is set when Bytes were cut at the size limit. The defaulted comparison lets whole
// vectors of parts be compared, so their order counts too.
struct TReported {
  std::string Name;
  std::string Bytes;
  bool Truncated = false;
  bool operator==(const TReported&) const = default;
};
// GoogleTest finds this overload by argument-dependent lookup when a comparison fails.
// PrintToString escapes unprintable bytes, so a zero byte in a payload shows up in the message.
void PrintTo(const TReported& Part, std::ostream* Out) {
  *Out << "{" << testing::PrintToString(Part.Name) << ", " << testing::PrintToString(Part.Bytes)
       << (Part.Truncated ? ", truncated}" : "}");
}

struct TWalked {
  std::vector<TReported> Parts;
  TMailEnd End;
};

// 1 MiB for a part and 100 parts, more than the ordinary cases need; the nesting limit stays as
// TMailLimits sets it.
constexpr TMailLimits Roomy{1 << 20, 100};

// Every part the walk reports, and how it ended; OnPart answers false after StopAfter parts.
TWalked Walk(std::string_view Text, const TMailLimits& Limits = Roomy,
             std::size_t StopAfter = SIZE_MAX) {
  TWalked Walked;
  Walked.End = ForEachMailPart(Text, Limits, [&](const TMailPart& Part, bool Truncated) {
    Walked.Parts.push_back({Part.Name, Part.Bytes, Truncated});
    // The part just added counts, so StopAfter 2 keeps two parts and answers false on the second.
    // The default SIZE_MAX is never reached.
    return Walked.Parts.size() < StopAfter;
  });
  return Walked;
}

// Text with each LF line end made CR LF.
std::string Crlf(std::string_view Text) {
  std::string Out;
  // A text that already has CR LF would get CR CR LF, so the input must have bare line feeds.
  for (const char Ch : Text) Out += Ch == '\n' ? "\r\n"s : std::string(1, Ch);
  return Out;
}

// 11 bytes with a zero among them: without the s suffix the string would end at that zero. 11 is
// not a multiple of 3, hence the padding in its base64.
const std::string Payload = "MZ\x90\x00payload"s;  // "TVqQAHBheWxvYWQ=" in base64

// The plain text part has no name and is not reported. For the attachment, the filename of the
// disposition wins over the name in the content type, and the two base64 lines decode as one run.
const std::string Invoice = R"(From: a@example.org
To: b@example.org
Subject: invoice
MIME-Version: 1.0
Content-Type: multipart/mixed; boundary="XYZ"

This is a multi-part message in MIME format.
--XYZ
Content-Type: text/plain; charset=utf-8

Please see the attachment.
--XYZ
Content-Type: application/octet-stream; name="ignored.bin"
Content-Disposition: attachment; filename="invoice.exe"
Content-Transfer-Encoding: base64

TVqQAHBh
eWxvYWQ=
--XYZ--
)";

// The text of Invoice before its closing delimiter.
const std::string Unclosed = Invoice.substr(0, Invoice.find("--XYZ--"));

// The "From here on" line stands in the text before the first delimiter. Taken as the start of a
// message, it would part the attachment from the header that gives boundary b1. The real second
// message follows a blank line; it is no multipart, so its whole body is two.zip.
const std::string Mailbox = R"(From alice@example.org Mon Jan  1 00:00:00 2024
From: alice@example.org
Subject: one
Content-Type: multipart/mixed; boundary=b1

Note:
From here on, a line like this does not start a message.
--b1
Content-Type: application/octet-stream
Content-Transfer-Encoding: base64
Content-Disposition: attachment; filename=one.exe

T05F
--b1--

From bob@example.org Mon Jan  1 00:00:01 2024
From: bob@example.org
Subject: two
Content-Type: application/zip; name="two.zip"
Content-Transfer-Encoding: base64

VFdP
)";

// Three of the four innermost parts are reported: the plain one has neither a name nor a transfer
// encoding. The HTML one has no name but is quoted-printable, so it comes out as "part 1",
// numbered among the reported parts and not among all. Once the inner and the forwarded multipart
// have closed, an --outer line must count as a delimiter again.
const std::string Nested = R"(Content-Type: multipart/mixed; boundary="outer"

--outer
Content-Type: multipart/alternative; boundary="inner"

--inner
Content-Type: text/plain

plain
--inner
Content-Type: text/html
Content-Transfer-Encoding: quoted-printable

<b>html=3D</b>
--inner--
--outer
Content-Type: message/rfc822

From: c@example.org
Subject: fwd
Content-Type: multipart/mixed; boundary=fwd

--fwd
Content-Type: application/octet-stream; name=inner.exe
Content-Transfer-Encoding: base64

SU5ORVI=
--fwd--
--outer
Content-Type: application/pdf; name="last.pdf"
Content-Transfer-Encoding: base64

TEFTVA==
--outer--
)";

// A named part without transfer encoding keeps its bytes; the line end before a delimiter is
// the delimiter's.
const std::string Mixed = R"(Content-Type: multipart/mixed; boundary=m

--m
Content-Disposition: attachment; filename=raw.txt

line 1
line 2
--m
Content-Type: text/plain
Content-Transfer-Encoding: quoted-printable

soft=
break
--m
Content-Type: application/octet-stream
Content-Transfer-Encoding: base64

UkFX
--m--
)";

// The last data line ends with a space, as uuencode writes it.
const std::string Uuencoded =
    "Hello, here is the file:\n\nbegin 644 tool.com\n+35J0 '!A>6QO860 \n`\nend\n\nBye.\n";

// The base64 of A to Z.
const std::string Alphabet =
    "Content-Transfer-Encoding: base64\n\n"
    "QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo=\n";

// Depth levels of message/rfc822 around a base64 part "DEEP".
std::string Forwarded(int Depth) {
  std::string Text;
  // The blank line ends the headers of one level and the next level is its body, so each round
  // adds one message around the part.
  for (int K = 0; K < Depth; ++K) Text += "Content-Type: message/rfc822\n\n";
  return Text + "Content-Transfer-Encoding: base64\n\nREVFUA==\n";
}

// End and Limits have defaults, so a row for ordinary mail gives three fields. A row with its own
// Limits has to spell out End first.
struct MailCase {
  const char* What;
  std::string Text;
  std::vector<TReported> Parts;
  TMailEnd End = TMailEnd::Complete;
  TMailLimits Limits = Roomy;
};
// Names the case in GoogleTest's output, which would otherwise show the parameter as raw bytes.
void PrintTo(const MailCase& Case, std::ostream* Out) { *Out << Case.What; }

// The limits differ in what they stop. The size limit cuts one part and the walk goes on to
// Complete: Alphabet has 26 bytes, so a limit of 10 gives "ABCDEFGHIJ" marked truncated, and 26
// gives all of it unmarked. The part limit ends the walk, but only when a further part turns up:
// Mailbox has two, so 1 ends in PartLimit and 2 in Complete. The nesting limit skips what is too
// deep, still reports shallow.gif after it, and shows in End.
const MailCase MailCases[] = {
    {"multipart with a base64 attachment", Invoice, {{"invoice.exe", Payload}}},
    {"CR LF line ends", Crlf(Invoice), {{"invoice.exe", Payload}}},
    {"missing closing boundary", Unclosed, {{"invoice.exe", Payload}}},
    {"raw, quoted-printable and base64 parts",
     Mixed,
     {{"raw.txt", "line 1\nline 2"}, {"part 2", "softbreak"}, {"part 3", "RAW"}}},
    {"raw, quoted-printable and base64 parts, CR LF",
     Crlf(Mixed),
     {{"raw.txt", "line 1\r\nline 2"}, {"part 2", "softbreak"}, {"part 3", "RAW"}}},
    {"quoted-printable escapes and soft breaks",
     "Content-Transfer-Encoding: Quoted-Printable\n\n=4D=5a=90=00 and =\nsoft=  \nbreaks = "
     "kept=3d=\n",
     {{"part 1", "MZ\x90\x00 and softbreaks = kept="s}}},
    {"mbox with two messages", Mailbox, {{"one.exe", "ONE"}, {"two.zip", "TWO"}}},
    {"mbox, CR LF", Crlf(Mailbox), {{"one.exe", "ONE"}, {"two.zip", "TWO"}}},
    {"nested multipart and a forwarded message",
     Nested,
     {{"part 1", "<b>html=</b>"}, {"inner.exe", "INNER"}, {"last.pdf", "LAST"}}},
    {"digest parts are messages",
     "Content-Type: multipart/digest; boundary=d\n\n--d\n\nContent-Type: image/png; "
     "name=a.png\nContent-Transfer-Encoding: base64\n\nT05F\n--d--\n",
     {{"a.png", "ONE"}}},
    {"base64 skips whitespace and garbage, ends at padding",
     "Content-Transfer-Encoding: base64\n\n  TVq!QAH Bh\n\teWx*vYWQ=AAAA\n",
     {{"part 1", Payload}}},
    {"truncated base64 keeps its whole bytes",
     "Content-Transfer-Encoding: base64\n\nTVqQAHBheWxvYW",
     {{"part 1", "MZ\x90\x00payloa"s}}},
    {"a lone last character of base64 is dropped",
     "Content-Transfer-Encoding: base64\n\nTVqQAHBheWxvY",
     {{"part 1", "MZ\x90\x00paylo"s}}},
    {"uuencoded block in a plain text", Uuencoded, {{"tool.com", Payload}}},
    {"uuencoded block, CR LF", Crlf(Uuencoded), {{"tool.com", Payload}}},
    {"uuencode without end, spaces stripped",
     "begin 0755 a.out\n+35J0 '!A>6QO860\n",
     {{"a.out", Payload}}},
    {"uuencode ends at a line that is no data",
     "begin 644 cat\n#0V%T\nThis line ends it\nbegin 600 \n#0V%T\n`\nend\n",
     {{"cat", "Cat"}, {"part 2", "Cat"}}},
    {"uuencode over several lines",
     "begin 644 digits\nM,#$R,S0U-C<X.3 Q,C,T-38W.#DP,3(S-#4V-S@Y,#$R,S0U-C<X.3 Q,C,T\n%-38W.#D "
     "\n \nend\n",
     {{"digits", "01234567890123456789012345678901234567890123456789"}}},
    {"uuencode in a text part and the epilogue",
     "Content-Type: multipart/mixed; boundary=u\n\n--u\nContent-Type: text/plain\n\nbegin 644 "
     "a\n#0V%T\nend\n--u--\nbegin 644 b\n#0V%T\nend\n",
     {{"a", "Cat"}, {"b", "Cat"}}},
    {"garbage", "\x00\xff--\n\n=?=?\nbegin 9 x\nbegin 644\n\x80\x81"s, {}},
    {"empty text", "", {}},
    {"plain text", "Subject: hello\n\nNo attachment here.\n", {}},
    {"part over the size limit",
     Alphabet,
     {{"part 1", "ABCDEFGHIJ", true}},
     TMailEnd::Complete,
     {10, 100}},
    {"part at the size limit",
     Alphabet,
     {{"part 1", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"}},
     TMailEnd::Complete,
     {26, 100}},
    {"parts over the size limit, each encoding",
     Mixed + "\n" + Uuencoded,
     {{"raw.txt", "line", true},
      {"part 2", "soft", true},
      {"part 3", "RAW"},
      {"tool.com", "MZ\x90\x00"s, true}},
     TMailEnd::Complete,
     {4, 100}},
    {"more parts than the limit", Mailbox, {{"one.exe", "ONE"}}, TMailEnd::PartLimit, {100, 1}},
    {"as many parts as the limit",
     Mailbox,
     {{"one.exe", "ONE"}, {"two.zip", "TWO"}},
     TMailEnd::Complete,
     {100, 2}},
    {"nesting at the limit", Forwarded(3), {{"part 1", "DEEP"}}, TMailEnd::Complete, {100, 100, 3}},
    {"nesting over the limit", Forwarded(4), {}, TMailEnd::NestingLimit, {100, 100, 3}},
    {"parts beside too deep ones",
     "Content-Type: multipart/mixed; boundary=n\n\n--n\n" + Forwarded(4) +
         "--n\nContent-Type: image/gif; name=shallow.gif\nContent-Transfer-Encoding: "
         "base64\n\nU0hBTExPVw==\n--n--\n",
     {{"shallow.gif", "SHALLOW"}},
     TMailEnd::NestingLimit,
     {100, 100, 3}},
};

class MailTable : public testing::TestWithParam<MailCase> {};

// Base64 that breaks off keeps the bytes it has in full. 14 characters are three groups of 4, or 9
// bytes, and 2 more characters that give a tenth byte: "payloa" after the first four. With 13, the
// lone last character holds only 6 bits and is dropped, which leaves "paylo".
TEST_P(MailTable, ReportsEveryPartInOrder) {
  const MailCase& Case = GetParam();
  const TWalked Walked = Walk(Case.Text, Case.Limits);
  // In uuencoded rows the first character of a line less 32 is its byte count: "+" is 43 - 32 =
  // 11, the length of Payload, and "M" and "%" give 45 + 5 = 50 digits. 11 bytes take 16
  // characters, so where the trailing space was stripped the missing one has to be read as a
  // space.
  EXPECT_EQ(Walked.Parts, Case.Parts);
  EXPECT_EQ(Walked.End, Case.End);
}

// GoogleTest needs test names that are unique within the suite, so two rows must not have What
// texts that CaseName turns into the same name.
INSTANTIATE_TEST_SUITE_P(Cases, MailTable, testing::ValuesIn(MailCases),
                         [](const auto& Info) { return test::CaseName(Info.param.What); });

// Headers goes without its last line end, which the test adds together with the encoding and the
// body.
struct NameCase {
  const char* What;
  std::string Headers;
  std::string Name;
};
void PrintTo(const NameCase& Case, std::ostream* Out) { *Out << Case.What; }

const NameCase NameCases[] = {
    {"disposition filename before content type name",
     "Content-Type: application/zip; name=b.zip\nContent-Disposition: attachment; "
     "filename=a.zip",
     "a.zip"},
    {"content type name", "Content-Type: application/zip; name=\"b c.zip\"", "b c.zip"},
    {"quoted with escapes", "Content-Disposition: attachment; filename=\"a\\\"b;c.exe\"",
     "a\"b;c.exe"},
    {"RFC 2231", "Content-Disposition: attachment; filename*=UTF-8''%D0%B0.exe", "\xD0\xB0.exe"},
    {"RFC 2231 pieces out of order",
     "Content-Disposition: attachment; filename*1=\".exe\"; filename*0*=utf-8'ru'%D0%B0",
     "\xD0\xB0.exe"},
    {"RFC 2231 form before the plain one",
     "Content-Disposition: attachment; filename=\"plain.exe\"; filename*=utf-8''real.exe",
     "real.exe"},
    {"encoded word, base64", "Content-Disposition: attachment; filename=\"=?utf-8?B?0LAuZXhl?=\"",
     "\xD0\xB0.exe"},
    {"encoded word, Windows-1251",
     "Content-Type: application/octet-stream; name=\"=?windows-1251?Q?=E0_b.exe?=\"",
     "\xD0\xB0 b.exe"},
    {"adjacent encoded words join",
     "Content-Disposition: attachment;\n filename=\"=?utf-8?q?a?= =?UTF-8?Q?b.exe?=\"", "ab.exe"},
    {"text around encoded words stays",
     "Content-Disposition: attachment; filename=\"x =?bad =?utf-8?q?y?=.exe\"", "x =?bad y.exe"},
    {"control characters shown as ?",
     "Content-Disposition: attachment; filename=\"a=?utf-8?Q?=0D=0A?=b.exe\"", "a??b.exe"},
    {"the first of repeated fields",
     "Content-Disposition: attachment; filename=first.exe\nContent-Disposition: attachment; "
     "filename=second.exe",
     "first.exe"},
    {"long names cut", "Content-Disposition: attachment; filename=" + std::string(300, 'n'),
     std::string(255, 'n')},
    {"folded fields, names in any case",
     "content-DISPOSITION: Attachment;\n\tFILENAME=\n  folded.exe\nX-Other: 1", "folded.exe"},
};

class MailNames : public testing::TestWithParam<NameCase> {};

TEST_P(MailNames, DecodeTheAttachmentsName) {
  // The base64 header gets the part reported whatever its name, and "T05F" decodes to "ONE".
  const TWalked Walked = Walk(GetParam().Headers + "\nContent-Transfer-Encoding: base64\n\nT05F\n");
  // An assertion and not an expectation, because Parts[0] is read below and must exist.
  ASSERT_EQ(Walked.Parts.size(), 1u);
  EXPECT_EQ(Walked.Parts[0].Name, GetParam().Name);
  EXPECT_EQ(Walked.Parts[0].Bytes, "ONE");
}

INSTANTIATE_TEST_SUITE_P(Cases, MailNames, testing::ValuesIn(NameCases),
                         [](const auto& Info) { return test::CaseName(Info.param.What); });

TEST(MailParts, StopWhenOnPartAnswersFalse) {
  // Nested has three parts to report, so stopping after two leaves last.pdf out.
  const TWalked Walked = Walk(Nested, Roomy, 2);
  EXPECT_EQ(Walked.Parts.size(), 2u);
  EXPECT_EQ(Walked.End, TMailEnd::Stopped);
  // Answering false on the only part still ends in Stopped, not in Complete.
  EXPECT_EQ(Walk(Uuencoded, Roomy, 1).End, TMailEnd::Stopped);
}

// Repetitions that a decoder with quadratic steps would take hours over.
TEST(MailParts, HostileRepetitionsFinish) {
  const std::size_t Count = 200000;
  std::string Delimiters = "Content-Type: multipart/mixed; boundary=b\n\n";
  // Each delimiter opens a part that calls itself multipart but gives no boundary, so there is
  // nothing to report.
  for (std::size_t K = 0; K < Count; ++K) Delimiters += "--b\nContent-Type: multipart/mixed\n";
  EXPECT_EQ(Walk(Delimiters).Parts.size(), 0u);

  std::string Words = "Content-Type: a/b; name=\"";
  // Each "=?x?q?" starts like an encoded word, but no "?=" ever closes it. Looking for the end
  // anew from each start would read the rest of the name 200000 times. The text has to stay in the
  // name undecoded.
  for (std::size_t K = 0; K < Count; ++K) Words += "=?x?q?";
  const TWalked Named = Walk(Words + "\"\nContent-Transfer-Encoding: base64\n\nT05F\n");
  ASSERT_EQ(Named.Parts.size(), 1u);
  EXPECT_EQ(Named.Parts[0].Name.substr(0, 12), "=?x?q?=?x?q?");

  // Each begin line ends the block before it, which has no data, and an empty block is still
  // reported. The part limit is one above Count, so it does not end the walk early.
  std::string Begins;
  for (std::size_t K = 0; K < Count; ++K) Begins += "begin 644 x\n";
  EXPECT_EQ(Walk(Begins, {10, Count + 1}).Parts.size(), Count);
}

struct HeadCase {
  const char* What;
  std::string Head;
  bool Mail;
};
void PrintTo(const HeadCase& Case, std::ostream* Out) { *Out << Case.What; }

// A head counts as mail by a From line with a date, a known field name in any case, an X- field,
// or a begin line further down. A field name must be followed by its colon and start a line: in
// the random bytes "Subject:" stands after two others. A begin line needs a mode of digits and
// something after it, so "begin 64x a" and "begin 644" do not count.
const HeadCase HeadCases[] = {
    {"mbox", "From alice@example.org Mon Jan  1 00:00:00 2024\nReturn-Path: <a@b>\n", true},
    {"received", "Received: from mx.example.org\r\n\tby mx2\r\n", true},
    {"header in lower case", "content-type: text/plain\n", true},
    {"X- header", "X-Mozilla-Status: 0001\n", true},
    {"subject", "Subject: hi\n", true},
    {"uuencode further down", "Some text\nmore\nbegin 644 a.exe\nM...\n", true},
    {"PE header", "MZ\x90\x00\x03\x00\x00\x00\x04\x00\x00\x00\xff\xff\x00\x00"s, false},
    {"zip head", "PK\x03\x04\x14\x00\x00\x00\x08\x00"s, false},
    {"random bytes", "\x8f\x13\xd2\x00\x7f\x41:\n\xee\xc9Subject: x"s, false},
    {"unknown field", "Note: text\n", false},
    {"field without its colon", "Subject hello\n", false},
    {"not a begin line", "beginning 644 a\nbegin 64x a\nbegin 644\n", false},
    {"empty", "", false},
};

class MailHead : public testing::TestWithParam<HeadCase> {};

TEST_P(MailHead, TellsMailFromOtherFiles) {
  EXPECT_EQ(LooksLikeMail(GetParam().Head), GetParam().Mail);
}

INSTANTIATE_TEST_SUITE_P(Cases, MailHead, testing::ValuesIn(HeadCases),
                         [](const auto& Info) { return test::CaseName(Info.param.What); });

// A begin line is found wherever it stands against the blocks the head is searched in, up to
// its last bytes, among line feeds and "b"s that start no such line; a line that only looks
// like one is not.
TEST(MailHeadSearch, FindsABeginLineAtEveryPlace) {
  std::string Filler = "\nbegin\x00\n";
  while (Filler.size() < 300) Filler += "xb\n\x01y\n\xfe ab"s;
  // The first line ends the head without a line end, so a search that needs one or reads past the
  // end fails here; the second has CR LF and data after it.
  for (const char* Line : {"begin 644 a.exe", "begin 644 a.exe\r\nM...\n"}) {
    for (std::size_t At = 0; At <= Filler.size(); ++At) {
      // The added line feed puts "begin" at the start of a line wherever Filler is cut. As At
      // grows by one, the line takes every position against the search blocks.
      const std::string Head = Filler.substr(0, At) + "\n" + Line;
      EXPECT_TRUE(LooksLikeMail(Head)) << Line << " after " << At << " bytes";
      // The near miss is followed by the whole Filler, so the search has to go on after it and
      // still find nothing up to the end.
      EXPECT_FALSE(LooksLikeMail(Filler.substr(0, At) + "\nbegin 64x a\n" + Filler))
          << "after " << At << " bytes";
    }
  }
}

}  // namespace
}  // namespace fq
