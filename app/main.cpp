#include "engine/core/Log.h"
int main() { Engine::Log::Info("tarsel"); return 0; }
