#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollViewDelegate.h"

#include <memory>

namespace ui {

class TableView;
class TableViewCell;
class View;

// What a table view asks of and tells its delegate; every call is optional. A height of
// TableView::kAutomaticDimension (the default answer) means the table's own rowHeight,
// sectionHeaderHeight or sectionFooterHeight.
class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual double heightForRowAtIndexPath(TableView&, const IndexPath&) { return -1; }
    virtual double heightForHeaderInSection(TableView&, long /*section*/) { return -1; }
    virtual double heightForFooterInSection(TableView&, long /*section*/) { return -1; }
    // Asked when the band comes into sight; null leaves the band empty.
    virtual std::shared_ptr<View> viewForHeaderInSection(TableView&, long /*section*/) { return nullptr; }
    virtual std::shared_ptr<View> viewForFooterInSection(TableView&, long /*section*/) { return nullptr; }

    virtual bool shouldHighlightRowAtIndexPath(TableView&, const IndexPath&) { return true; }
    virtual void didSelectRowAtIndexPath(TableView&, const IndexPath&) {}
    virtual void didDeselectRowAtIndexPath(TableView&, const IndexPath&) {}
    virtual void willDisplayCell(TableView&, TableViewCell&, const IndexPath&) {}
    virtual void didEndDisplayingCell(TableView&, TableViewCell&, const IndexPath&) {}
};

} // namespace ui
