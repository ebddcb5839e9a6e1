#pragma once
// The file layer with the archive reader installed, as the game runs after its
// start: archives "*.dat" with the test packer's key text, nothing kept from
// an earlier test. Stopping lets every archive go and takes the reader out.
#include "archive/layer.h"
#include "platform/file.h"

namespace testsupport {

inline void startArchiveLayer() {
    platform::SetUseArchives(1);
    platform::SetArchiveFileExtension("dat");
    platform::SetArchiveKey("Zorel01");
    archive::datInstallFileLayer();
    archive::datReleaseUnusedArchives();
}

inline void stopArchiveLayer() {
    archive::datReleaseUnusedArchives();
    platform::SetUseArchives(0);
    platform::SetArchiveKey(nullptr);
    platform::SetArchiveFileOps(nullptr);
}

}  // namespace testsupport
