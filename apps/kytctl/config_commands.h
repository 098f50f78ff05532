#pragma once
// kytctl export and import: node configurations as a JSON document, written from the nodes heard
// and applied back to them one confirmed command at a time.
#include "ctl_commands.h"

namespace kyt::ctl {

int ExportNodes(const Options& options, Session& session);
int ImportNodes(const Options& options, Session& session);

}  // namespace kyt::ctl
