// Freeing the heap-text fields of a record: the records of stanzas, contacts
// and rooms each list their text fields once and clear them through this.
// Stateless; any thread.
#ifndef VANTRI_ENGINE_TEXT_FIELDS_H
#define VANTRI_ENGINE_TEXT_FIELDS_H

#include <stddef.h>
#include <stdlib.h>

// Frees *fields[i] for each of the count fields and sets it to NULL.
inline void FreeTextFields(char** const* fields, size_t count)
{
    for (size_t i = 0; i < count; i++) {
        free(*fields[i]);
        *fields[i] = NULL;
    }
}

#define FREE_TEXT_FIELDS(array) FreeTextFields(array, sizeof(array) / sizeof((array)[0]))

#endif
