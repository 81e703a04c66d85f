/*
 * Joins strings and writes numbers into the caller's buffers, without allocating.
 */
#include "show/PlainText.h"

#include <string.h>

int zanfor_join(char *out, size_t size, const char *first, const char *second)
{
    const size_t a = strlen(first), b = strlen(second);
    /* Equality fails too, as the NUL needs a byte: lengths 3 and 4 need size 8. */
    if (a + b >= size)
        return 0;
    memmove(out, first, a); /* first may be out itself */
    memcpy(out + a, second, b + 1);
    return 1;
}

size_t zanfor_unsigned_text(char digits[ZANFOR_UNSIGNED_TEXT_SIZE], unsigned long long value, unsigned base)
{
    char reversed[ZANFOR_UNSIGNED_TEXT_SIZE];
    size_t count = 0;
    /* Runs once even for 0; 10 in base 8 yields "2", "1", then "12". */
    do {
        reversed[count++] = (char)('0' + value % base);
        value /= base;
    } while (value > 0);
    for (size_t i = 0; i < count; ++i)
        digits[i] = reversed[count - 1 - i];
    digits[count] = '\0';
    return count;
}
