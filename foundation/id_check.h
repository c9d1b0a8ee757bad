// Compile-time checks over the tables that name the client's ids once
// (window messages, skin elements, log codes): a table whose entries repeat
// fails the build at its static_assert. Used only in constant expressions.
#ifndef VANTRI_FOUNDATION_ID_CHECK_H
#define VANTRI_FOUNDATION_ID_CHECK_H

#include <stddef.h>

// True when the value occurs in ids.
template <typename T, size_t N> constexpr bool IdsContain(const T (&ids)[N], T value)
{
    for (size_t i = 0; i < N; i++)
        if (ids[i] == value)
            return true;
    return false;
}

// True when no two entries of ids are equal, leaving out the values listed in
// shared (ids that several names carry on purpose).
template <typename T, size_t N, size_t S> constexpr bool IdsDistinctExcept(const T (&ids)[N], const T (&shared)[S])
{
    for (size_t i = 0; i < N; i++)
        for (size_t j = i + 1; j < N; j++)
            if (ids[i] == ids[j] && !IdsContain(shared, ids[i]))
                return false;
    return true;
}

// True when no two entries of ids are equal.
template <typename T, size_t N> constexpr bool IdsDistinct(const T (&ids)[N])
{
    for (size_t i = 0; i < N; i++)
        for (size_t j = i + 1; j < N; j++)
            if (ids[i] == ids[j])
                return false;
    return true;
}

// True when no entry of a equals an entry of b.
template <typename T, size_t N, size_t M> constexpr bool IdsDisjoint(const T (&a)[N], const T (&b)[M])
{
    for (size_t i = 0; i < N; i++)
        if (IdsContain(b, a[i]))
            return false;
    return true;
}

#endif
