#pragma once

#include "platform/ui/IndexPath.h"

#include <memory>

namespace ui {

class TableView;
class TableViewCell;

// Where a table view gets its rows. The table asks for cells only for the rows it shows.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;

    virtual long numberOfSectionsInTableView(TableView&) { return 1; }
    virtual long numberOfRowsInSection(TableView& tableView, long section) = 0;
    // A cell for the row, made anew or taken from dequeueReusableCellWithIdentifier.
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) = 0;
};

} // namespace ui
