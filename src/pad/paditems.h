#pragma once
// The 27 items of a PAD run, in the order of the window's checklist: the item's name, the
// file(s) it writes and the writer that produces them. The run driver goes through this one
// table; a writer is plugged in here when it exists.

#include <QString>
#include <QStringList>

#include <functional>

class TdmPAD;

namespace pad {

inline constexpr int kItemCount = 27;

// Writes the item's file(s) through the frame; throws pad::Cancelled after a file when the
// run was asked to stop.
using ItemWriter = std::function<void(TdmPAD &)>;

struct RunItem {
    int index = 0;
    QString name;          // caption of the checklist item
    QStringList files;     // file names as written (case kept), in the order written
    bool notForChamber = false; // skipped for a municipal chamber (entity type 2)
    bool decemberOnly = false;  // written only when the month is December
    ItemWriter writer;     // empty while the item's writer does not exist
};

// Item 0 to 26; throws std::out_of_range for another index.
const RunItem &runItem(int index);

// Plugs in (or, with an empty function, removes) the writer of an item and returns the one it
// replaces.
ItemWriter setItemWriter(int index, ItemWriter writer);

} // namespace pad
