#pragma once
// The application object: its destructor tears the program down.
#include "engine/string.h"

class CFrameWork {
public:
    CFrameWork() = default;
    CFrameWork(const CFrameWork&) = delete;
    CFrameWork& operator=(const CFrameWork&) = delete;
    // Deletes the top-level scene, the console (developer mode), the loading
    // scene and the environment, then shuts the kit down. The game services
    // installed over the environment go with it.
    virtual ~CFrameWork();
};

// Creates the one environment with the command line. The game installs the
// services that read it (start-up).
void createGameEnv(const Zorel::String& commandLine);
