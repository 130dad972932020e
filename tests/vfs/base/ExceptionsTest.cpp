// The file layer's exceptions, their texts and the narrowing of messages; the interfaces' bases.
#include "base/Exceptions.h"
#include "base/FileSystemInstance.h"

#include <gtest/gtest.h>

namespace {

// Each exception is caught through its standard base and then checked for its own type, so both
// halves of the hierarchy are covered. FAIL() marks a call that returned without throwing.
TEST(Exceptions, CarryTheCauseTextAndTheirStandardBase) {
    try {
        ThrowIOExceptionW(L"no such file or directory");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(dynamic_cast<const IOException*>(&e), nullptr);
        EXPECT_STREQ(e.what(), "cause: no such file or directory");
    }
    try {
        ThrowInaccessibleResource("the resource is not accessible");
        FAIL();
    } catch (const std::domain_error& e) {
        EXPECT_NE(dynamic_cast<const InaccessibleResourceException*>(&e), nullptr);
        EXPECT_STREQ(e.what(), "cause: the resource is not accessible");
    }
    try {
        ThrowFileSystemException(L"could not find the root filesystem");
        FAIL();
    } catch (const std::domain_error& e) {
        EXPECT_NE(dynamic_cast<const Nollen::FileSystemException*>(&e), nullptr);
        EXPECT_STREQ(e.what(), "cause: could not find the root filesystem");
    }
    // Built directly, an IOException already carries the prefix, so it comes from the exception
    // and not from the throwing helpers. The conversion failure has a fixed text without it.
    EXPECT_STREQ(IOException("").what(), "cause: ");
    EXPECT_STREQ(StringConvertException().what(), "codecvt error");
}

TEST(Exceptions, AWideMessageBeyondLatin1ThrowsTheConversionFailureInstead) {
    try {
        // These characters lie above U+00FF and have no single-byte form, so narrowing fails
        // before an IOException can be built. The caller then sees neither the intended type nor
        // the message.
        ThrowIOExceptionW(L"cannot open directory '\u30c7\u30fc\u30bf'");
        FAIL();
    } catch (const IOException&) {
        FAIL() << "the conversion failure replaces the exception";
    } catch (const StringConvertException& e) {
        EXPECT_STREQ(e.what(), "codecvt error");
    }
    // U+0100 is the first unit past the range, right after the U+00FF that the next test expects
    // to be kept.
    EXPECT_THROW(ThrowFileSystemException(L"\u0100"), StringConvertException);
}

TEST(NarrowString, KeepsEveryLatin1UnitAsOneByteAtAnyLength) {
    std::wstring text;
    // The values run from 1 to 255 and start over: i = 254 gives 255, i = 255 gives 1. Zero is
    // left out, and 1000 units take the text well beyond one round.
    for (int i = 0; i < 1000; ++i)
        text.push_back(static_cast<wchar_t>(1 + i % 255));
    const std::string narrow = NarrowString(text);
    ASSERT_EQ(narrow.size(), text.size());
    // The cast matters where char is signed: byte 0xE9 would otherwise turn negative and differ
    // from unit 0xE9.
    for (size_t i = 0; i < text.size(); ++i)
        ASSERT_EQ(static_cast<unsigned char>(narrow[i]), text[i]) << i;
    EXPECT_EQ(NarrowString(L"\u0080\u00ff"), std::string("\x80\xff"));
}

// The bases are created directly, so they must stay concrete classes whose methods report failure
// or emptiness by default. A derived class can then override just the operations it supports.
TEST(Interfaces, BasesDoNothing) {
    Nollen::StreamInstance stream;
    char byte = 0;
    EXPECT_FALSE(stream.Seek(0, 0));
    EXPECT_EQ(stream.Tell(), 0);
    EXPECT_EQ(stream.Read(&byte, 1), 0u);
    EXPECT_EQ(stream.Write(&byte, 1), 0u);
    EXPECT_EQ(stream.GetSize(), 0);

    // Counts both kinds of callback, so that the 0 returned by Iterate is backed by proof that
    // nothing was reported.
    struct Counting : Nollen::FileSystemIterationCallback {
        int calls = 0;
        void OnFile(const std::wstring&) override { ++calls; }
        void OnDirectory(const std::wstring&) override { ++calls; }
    } callback;
    Nollen::FileSystemInstance fileSystem;
    EXPECT_EQ(fileSystem.Iterate(L"", &callback), 0u);
    EXPECT_EQ(callback.calls, 0);
    EXPECT_FALSE(fileSystem.IsFile(L"x"));
    EXPECT_FALSE(fileSystem.IsDirectory(L""));
    // No result is checked for these three; the test needs them only to return without throwing.
    fileSystem.CreateDirectory(L"x");
    fileSystem.RemoveDirectory(L"x", true);
    fileSystem.RemoveFile(L"x");
    EXPECT_EQ(fileSystem.Stat(L"x"), nullptr);
    EXPECT_EQ(fileSystem.Open(L"x", AccessRead), nullptr);
}

} // namespace
