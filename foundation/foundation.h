/*
 * foundation.h - includes every header of the foundation library.
 */
#ifndef VANTRI_FOUNDATION_FOUNDATION_H
#define VANTRI_FOUNDATION_FOUNDATION_H

#include "foundation/thread_error.h"
#include "foundation/threads.h"
#include "foundation/strings.h"
#include "foundation/hash_table.h"
#include "foundation/list.h"
#include "foundation/files.h"

#endif
