#pragma once

// Single bits and bit masks of the flag and status words of image records.
namespace Tebik {

//! Bit \a bit (0 the lowest) of \a word.
template <typename Word>
bool bitOf(Word word, int bit)
{
    return (word >> bit) & 1u;
}

//! Sets or clears bit \a bit of \a word.
template <typename Word>
void setBitOf(Word &word, int bit, bool on)
{
    if (on)
        word = Word(word | (Word(1) << bit));
    else
        word = Word(word & ~(Word(1) << bit));
}

//! Sets or clears every bit of \a mask in \a word.
template <typename Word, typename Mask>
void setBitsOf(Word &word, Mask mask, bool on)
{
    word = on ? Word(word | mask) : Word(word & ~mask);
}

} // namespace Tebik
