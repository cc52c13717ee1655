// Turning UTF-8 text into a word list in the program's format (makeWordList), for
// vetrink-slovnik.

#pragma once

#include <QString>

#include <string>
#include <string_view>
#include <vector>

// Turns ordinary UTF-8 text into the bytes of a word-list file as the program reads it: one word a
// line in code page 1250, each line ended by CR LF. It refuses rather than guesses: a character
// the code page cannot hold, a control character, text that is not UTF-8 or too many words give
// problems and no bytes. It neither reads nor writes files.

struct WordListOptions {
    // The input is running text to split into words, not one word a line.
    bool runningText = false;
    // Each word's first letter in lower case instead of upper case.
    bool lowerCaseFirst = false;
};

struct WordListProblem {
    int line = 0; // 1 for the first line of the input; 0 when the problem is the input as a whole
    QString message;

    friend bool operator==(const WordListProblem&, const WordListProblem&) = default;
};

struct WordList {
    std::string bytes; // the file's contents; empty whenever there are problems
    int wordCount = 0;
    std::vector<WordListProblem> problems;
    // What is written all the same but is likely not what was meant: words holding spaces.
    std::vector<WordListProblem> warnings;
};

// As many words as the program's word table holds.
inline constexpr int kMaxWords = 1024;

// The longest template line the program makes from words that fit it. A longer word would make
// a line by itself that runs off the template box.
inline constexpr int kMaxWordLength = 40;

// `text` is UTF-8 (a byte order mark at its start is skipped) with lines ended by LF, CR LF or CR.
// A line is one word with the spaces around it dropped and the spaces inside it made single, or,
// with `runningText`, splits into words: runs of letters, marks and digits, a hyphen or apostrophe
// between two of them included. Each word's first character is made upper (or lower) case where
// the code page has that letter. Empty lines and repeated words are dropped, the first of each
// word kept in its place. A word longer than kMaxWordLength characters is refused (a line of
// running text given without `runningText` is the usual cause); a word holding a space is
// written with a warning.
WordList makeWordList(std::string_view text, const WordListOptions& options);
