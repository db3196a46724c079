#pragma once

// Test programs run inside a private temporary root, so that none reads or changes the user's
// real registry, settings or cache.

class QTemporaryDir;

namespace testsupport {

/// Points every folder the program reads or writes on its own (per-user data, cache, config
/// and runtime folders, the system and all-users folders) into `root`, and the program's
/// database reader to the one built beside the tests; also the offscreen platform unless
/// another is set. Call before the Qt application is made.
void usePrivateFolders(const QTemporaryDir &root);

} // namespace testsupport
