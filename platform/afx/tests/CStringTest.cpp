// CString: extraction, searching, editing, trimming, comparisons, formatting and buffers.
#include <gtest/gtest.h>

#include <string>

#include "platform/afx/CString.h"

// Drives CString through its public operations and checks both what a call returns and the text it
// leaves behind. Positions and counts outside the string are clamped or ignored instead of
// failing, and searches without a result give -1. The editing and buffer tests apply successive
// calls to one string, so their expectations hold only in the written order. No state passes from
// one test to another.
TEST(CString, ConstructsFromPointersCharactersAndRepeats)
{
    EXPECT_EQ(CString(static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(CString('x', 3), "xxx");
    EXPECT_TRUE(CString('x', 0).IsEmpty());
    // The explicit length keeps the embedded NUL; measuring up to the first NUL would give length
    // 1 instead of 3.
    CString withZero("a\0b", 3);
    EXPECT_EQ(withZero.GetLength(), 3);
    EXPECT_EQ(withZero.GetAt(2), 'b');
    CString s = "abc";
    s.SetAt(1, 'X');
    s.SetAt(9, 'Y');  // outside: ignored
    EXPECT_EQ(s, "aXc");
    EXPECT_EQ(s[0], 'a');
    EXPECT_EQ(s.GetAt(-1), 0);
    s.Empty();
    EXPECT_TRUE(s.IsEmpty());
}

TEST(CString, ExtractionClampsPositionsAndCounts)
{
    const CString s = "Course";
    // Mid(1, 0x7FFFFFFF) guards the clamping arithmetic: adding start and count would overflow a
    // signed int, so the count has to be limited to the 5 characters left.
    struct Case {
        CString got;
        const char* want;
    } cases[] = {
        {s.Mid(2), "urse"},         {s.Mid(2, 2), "ur"},       {s.Mid(-3, 2), "Co"},
        {s.Mid(4, 100), "se"},      {s.Mid(9), ""},            {s.Mid(1, -1), ""},
        {s.Mid(1, 0x7FFFFFFF), "ourse"},
        {s.Left(3), "Cou"},         {s.Left(-1), ""},          {s.Left(99), "Course"},
        {s.Right(2), "se"},         {s.Right(99), "Course"},   {s.Right(-2), ""},
        {s.SpanIncluding("oCu"), "Cou"}, {s.SpanExcluding("rs"), "Cou"}, {s.SpanIncluding("x"), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(CString, FindsCharactersSubstringsAndSets)
{
    const CString s = "Hole01.hol";
    EXPECT_EQ(s.Find('o'), 1);
    EXPECT_EQ(s.Find('o', 2), 8);
    EXPECT_EQ(s.Find('z'), -1);
    EXPECT_EQ(s.Find("hol"), 7);
    EXPECT_EQ(s.Find("Hole", 1), -1);
    EXPECT_EQ(s.Find("ol", -5), 1);
    EXPECT_EQ(s.Find('o', 100), -1);
    EXPECT_EQ(s.Find(static_cast<const char*>(nullptr)), -1);
    EXPECT_EQ(s.ReverseFind('.'), 6);
    EXPECT_EQ(s.ReverseFind('#'), -1);
    // The earliest position in the text wins, not the order of the set: '0' stands at 4, before
    // '.' at 6.
    EXPECT_EQ(s.FindOneOf(".0"), 4);
    EXPECT_EQ(s.FindOneOf("xyz"), -1);
}

TEST(CString, EditsReturnCountsAndLengths)
{
    CString s = "a.b.c";
    EXPECT_EQ(s.Replace('.', '/'), 2);
    EXPECT_EQ(s, "a/b/c");
    EXPECT_EQ(s.Replace("/", "::"), 2);
    EXPECT_EQ(s, "a::b::c");
    EXPECT_EQ(s.Replace("::", ""), 2);
    EXPECT_EQ(s, "abc");
    // An empty search text matches nothing. Treating it as a match at every position would never
    // finish or would flood the string.
    EXPECT_EQ(s.Replace("", "x"), 0);
    CString overlap = "aaaa";
    // The matches are at 0 and 2, and the replaced text is not scanned again; otherwise "aa" would
    // shrink further to "a".
    EXPECT_EQ(overlap.Replace("aa", "a"), 2);  // non-overlapping, left to right
    EXPECT_EQ(overlap, "aa");
    CString r = "banana";
    EXPECT_EQ(r.Remove('a'), 3);
    EXPECT_EQ(r, "bnn");
    EXPECT_EQ(r.Insert(1, 'A'), 4);
    // Position 99 is clamped to the end and -4 to the start, and the result is the new length, not
    // the position used.
    EXPECT_EQ(r.Insert(99, "!"), 5);
    EXPECT_EQ(r.Insert(-4, "<"), 6);
    EXPECT_EQ(r, "<bAnn!");
    EXPECT_EQ(r.Delete(1, 2), 4);
    EXPECT_EQ(r, "<nn!");
    // Only the '!' at index 3 is left to delete, so the length goes from 4 to 3. The next call
    // starts past the end and changes nothing.
    EXPECT_EQ(r.Delete(3, 10), 3);
    EXPECT_EQ(r.Delete(10), 3);
    EXPECT_EQ(r, "<nn");
    CString m = "MiXeD 1é";
    m.MakeUpper();
    EXPECT_EQ(m, "MIXED 1é");  // only ASCII letters change
    m.MakeLower();
    EXPECT_EQ(m, "mixed 1é");
    CString rev = "abc";
    rev.MakeReverse();
    EXPECT_EQ(rev, "cba");
}

TEST(CString, TrimsWhiteSpaceOneCharacterOrASet)
{
    CString s = " \t\r\n x y \n";
    s.TrimLeft();
    EXPECT_EQ(s, "x y \n");
    s.TrimRight();
    EXPECT_EQ(s, "x y");
    CString c = "xxabxx";
    c.TrimLeft('x');
    EXPECT_EQ(c, "abxx");
    c.TrimRight('x');
    EXPECT_EQ(c, "ab");
    CString set = "-+-value+-+";
    set.TrimLeft("+-");
    set.TrimRight("+-");
    EXPECT_EQ(set, "value");
    CString all = "    ";
    all.TrimRight();
    EXPECT_TRUE(all.IsEmpty());
}

TEST(CString, ComparesAndConcatenates)
{
    CString a = "abc";
    EXPECT_TRUE(a == "abc");
    EXPECT_TRUE("abc" == a);
    EXPECT_TRUE(a != CString("abd"));
    EXPECT_TRUE(a < "abd");
    EXPECT_TRUE("abd" > a);
    EXPECT_TRUE(a <= "abc" && a >= "abc");
    EXPECT_EQ(a.Compare("abd"), -1);
    EXPECT_EQ(a.Compare("ab"), 1);
    EXPECT_EQ(a.CompareNoCase("ABC"), 0);
    EXPECT_EQ(CString("a_").CompareNoCase("A["), 1);  // compared as lower case: '_' > '['
    EXPECT_EQ(a.Collate("abc"), 0);
    CString joined = "<" + a + '>' + CString("!") + "?";
    joined += 'x';
    // Source and target are the same string, so the append must still read the old 8 characters
    // when the storage has to grow to hold 16.
    joined += joined;
    EXPECT_EQ(joined, "<abc>!?x<abc>!?x");
    EXPECT_EQ('#' + a, "#abc");
}

TEST(CString, FormatsWithVsprintfRulesAtAnyLength)
{
    CString s;
    s.Format("%s-%03d-%x-%.2f-%c-%hs", "Hole", 7, 255, 1.5, 'Q', "narrow");
    EXPECT_EQ(s, "Hole-007-ff-1.50-Q-narrow");
    // Large enough to exceed a typical fixed formatting buffer. The brackets and "42" add the 4
    // characters in the expected length.
    std::string big(100000, 'z');
    s.Format("[%s]%d", big.c_str(), 42);
    ASSERT_EQ(s.GetLength(), 100000 + 4);
    EXPECT_EQ(s.Right(4), "z]42");
    EXPECT_EQ(s.Left(2), "[z");
    s.Format("%s", "");
    EXPECT_TRUE(s.IsEmpty());
}

TEST(CString, BufferAccessSetsTheLength)
{
    CString s = "abc";
    char* p = s.GetBuffer(10);
    EXPECT_STREQ(p, "abc");
    std::strcpy(p, "longer!");
    // Writing through the pointer does not update the length. Without an argument, ReleaseBuffer
    // finds it from the terminator that strcpy wrote.
    s.ReleaseBuffer();
    EXPECT_EQ(s, "longer!");
    EXPECT_EQ(s.GetLength(), 7);
    p = s.GetBuffer(2);  // never shrinks the contents
    EXPECT_STREQ(p, "longer!");
    s.ReleaseBuffer(3);
    EXPECT_EQ(s, "lon");
    // The memcpy below writes no terminator, so the length comes from this call and the release
    // must not depend on finding a NUL in the copied bytes.
    p = s.GetBufferSetLength(5);
    std::memcpy(p, "12345", 5);
    s.ReleaseBuffer(99);  // clamped to the buffer
    EXPECT_EQ(s, "12345");
    s.FreeExtra();
    EXPECT_EQ(s, "12345");
    s.LockBuffer()[0] = 'X';
    s.UnlockBuffer();
    EXPECT_EQ(s, "X2345");
}
