"""Seeded connection drops for one user of the scripted organisation server.

The server asks a Chaos object at three points of that user's traffic: each
stanza read from it, each text written to it, and each resume request for its
session. After a gap drawn from the seed (counted in reads and writes), the
next drop kind is drawn and taken at the first point that fits it:

  before_read    the stanza was read but is thrown away, the line dropped
  after_read     the stanza is handled, then the line dropped
  before_write   the line is dropped and the text kept for the session
  during_write   part of the text goes out, then the line is dropped
  after_write    the whole text goes out, then the line is dropped
  silent         the line dies without a word (taken at the next read or
                 write): nothing written arrives, nothing read is handled, and
                 nothing is closed; only asked for by name (kinds), never drawn
                 among the others

After a drop, with the probability resume_share, the next resume request of
the session is dropped too (each counted as a drop of its own):

  resume_silent    the request is read and never answered
  resume_answered  "<<00>>" goes out, then the line is dropped before anything
                   that waited for the session is written

A drop is a reset (no orderly close), as when a line dies, except the silent
kind, which is no close at all. Only the standard
library is used; the same seed gives the same sequence of gaps and kinds.
"""

import random

LINE_KINDS = ("before_read", "after_read", "before_write", "during_write", "after_write")
SILENT_KIND = "silent"
RESUME_KINDS = ("resume_silent", "resume_answered")


class Chaos:
    def __init__(self, user, seed=1, drops=100, gap=(50, 150), kinds=LINE_KINDS, resume_share=0.2):
        self.user = user.lower()
        self.rng = random.Random(seed)
        self.left = int(drops)
        self.gap = (max(1, int(gap[0])), max(1, int(gap[1])))
        self.kinds = [k for k in kinds if k in LINE_KINDS + (SILENT_KIND,)] or list(LINE_KINDS)
        self.resume_share = float(resume_share)
        self.armed = None           # the line kind waiting for its point
        self.resume_armed = None    # the resume kind waiting for the next resume
        self.done = {}              # kind -> drops taken
        self.countdown = self._draw_gap()

    def _draw_gap(self):
        return self.rng.randint(self.gap[0], self.gap[1])

    def watches(self, user):
        return self.left > 0 and user and user.lower() == self.user

    def _tick(self):
        if self.left <= 0:
            return
        if self.armed is None:
            self.countdown -= 1
            if self.countdown <= 0:
                self.armed = self.rng.choice(self.kinds)

    def _take(self, kind):
        self.left -= 1
        self.done[kind] = self.done.get(kind, 0) + 1
        if kind in LINE_KINDS or kind == SILENT_KIND:
            self.armed = None
            self.countdown = self._draw_gap()
            if self.left > 0 and self.rng.random() < self.resume_share:
                self.resume_armed = self.rng.choice(RESUME_KINDS)
        else:
            self.resume_armed = None
        return kind

    def on_read(self):
        """A stanza of the user was read: None, "before_read", "after_read" or "silent"."""
        self._tick()
        if self.left > 0 and self.armed in ("before_read", "after_read", SILENT_KIND):
            return self._take(self.armed)
        return None

    def on_write(self):
        """A text is about to be written to the user: None or a write kind."""
        self._tick()
        if self.left > 0 and self.armed in ("before_write", "during_write", "after_write", SILENT_KIND):
            return self._take(self.armed)
        return None

    def on_resume(self):
        """A resume request of the user's session: None or a resume kind."""
        if self.resume_armed is not None and self.left > 0:
            return self._take(self.resume_armed)
        return None

    def cut(self, length):
        """Where a during_write drop cuts a text of length bytes (1..length-1)."""
        return self.rng.randint(1, max(1, length - 1))

    def status(self):
        return {"user": self.user, "left": self.left, "done": sum(self.done.values()), "by_kind": dict(self.done),
                "armed": self.armed, "resume_armed": self.resume_armed}
