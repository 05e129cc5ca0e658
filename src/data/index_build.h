#pragma once
// Building and attaching the compound index files of the data tables.

#include <filesystem>
#include <vector>

#include "data/table_defs.h"
#include "platform/tables/work_area.h"

namespace vt {

// Creates `cdx` afresh with `tags` in this order (order numbers 1, 2, ...), from every record of
// `area` (deleted ones too: an index holds them and the work area hides them). Marks the table as
// having a structural index when the file is named like the table.
void buildCompoundIndex(tables::WorkArea& area, const std::filesystem::path& cdx,
                        const std::vector<TagSpec>& tags);

}  // namespace vt
