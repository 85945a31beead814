// A table whose data file or index is a folder is not opened; its file is named once. The start
// forgets what it named, so that each start names it again.
#pragma once

void ForgetToldBlockedTables();
