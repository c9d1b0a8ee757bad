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
#include "foundation/codecs.h"
#include "foundation/digest.h"
#include "foundation/zip_base64.h"
#include "foundation/charset.h"
#include "foundation/stored_password.h"
#include "foundation/sockets.h"
#include "foundation/quit_flag.h"
#include "foundation/log.h"
#include "foundation/client_config.h"
#include "foundation/background_queues.h"

#endif
