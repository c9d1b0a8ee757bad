/*
 * rtf_style.cpp - the RTF reader's formatting state (see rtf_style.h).
 */
#include "docformat/rtf_style.h"

#include <vector>

namespace DoxEngine {

// Holds the entries all sharing tables read from; viewers always has one slot more than entries,
// so a table of any length from 0 to entries.size() has a count.
struct RtfColourTable::Store {
    std::vector<RtfColour> entries;
    /* viewers[n]: how many tables see exactly the first n entries. */
    std::vector<size_t> viewers;
};

RtfColourTable::RtfColourTable(const RtfColourTable& other) : length_(0)
{
    Attach(other.store_, other.length_);
}

RtfColourTable& RtfColourTable::operator=(const RtfColourTable& other)
{
    // Already sharing the same store and length means there is nothing to change, and this also
    // covers self-assignment.
    if (this != &other && (store_ != other.store_ || length_ != other.length_)) {
        std::shared_ptr<Store> store = other.store_; /* other may go with the detach */
        size_t length = other.length_;
        Detach();
        Attach(store, length);
    }
    return *this;
}

RtfColourTable::~RtfColourTable()
{
    Detach();
}

const RtfColour& RtfColourTable::operator[](size_t index) const
{
    return store_->entries[index];
}

void RtfColourTable::Attach(const std::shared_ptr<Store>& store, size_t length)
{
    store_ = store;
    length_ = length;
    if (store_)
        store_->viewers[length_]++;
}

void RtfColourTable::Detach()
{
    if (!store_)
        return;
    Store& store = *store_;
    // Worked case: entries 3, viewers [0,1,0,1]; dropping the length-3 table zeroes viewers[3],
    // pops to 2 entries, finds viewers[2] zero, pops to 1 and stops at viewers[1] = 1.
    store.viewers[length_]--;
    /* Entries beyond the longest table still alive are seen by no one. */
    while (!store.entries.empty() && store.viewers[store.entries.size()] == 0) {
        store.entries.pop_back();
        store.viewers.pop_back();
    }
    store_.reset();
    length_ = 0;
}

void RtfColourTable::push_back(const RtfColour& colour)
{
    // Appending in place would put the new entry where a longer table already keeps its own next
    // entry, so this table first moves to a store of its own first length_ entries.
    if (!store_ || length_ < store_->entries.size()) {
        /* Empty, or a longer table sees the entries after ours. */
        std::shared_ptr<Store> own = std::make_shared<Store>();
        if (store_)
            own->entries.assign(store_->entries.begin(), store_->entries.begin() + length_);
        own->viewers.assign(length_ + 1, 0);
        size_t length = length_;
        Detach();
        Attach(own, length);
    }
    Store& store = *store_;
    store.entries.push_back(colour);
    // If the count cannot be added, the entry is removed again so entries and viewers stay one
    // apart.
    try {
        store.viewers.push_back(1);
    } catch (...) {
        store.entries.pop_back();
        throw;
    }
    // The count pushed above is this table's, so its count at the old length is given up.
    store.viewers[length_]--;
    length_++;
}

RtfStyle::RtfStyle() : intbl(0), cols(0), unicodeSkip(1), font(-1) {}

RtfStyle::~RtfStyle() {}

void RtfStyle::SetColourIndex(int index)
{
    if (index < 0) {
        logger.Stream(2) << ".\\docformat\\RtfStyle" << 108 << "Index cannot be negative\n";
        return;
    }
    if ((size_t)index >= colours.size()) {
        logger.Stream(2) << ".\\docformat\\RtfStyle" << 112 << index << "is beyond bounds (" << colours.size()
                         << "\n";
        return;
    }
    const RtfColour& entry = colours[index];
    // One unset channel makes the whole colour automatic rather than mixing set and unset parts.
    if (entry.redUnset || entry.greenUnset || entry.blueUnset) {
        textStyle.redUnset = textStyle.greenUnset = textStyle.blueUnset = 1;
        return;
    }
    textStyle.red = entry.red;
    textStyle.green = entry.green;
    textStyle.blue = entry.blue;
    textStyle.redUnset = textStyle.greenUnset = textStyle.blueUnset = 0;
}

}  // namespace DoxEngine
