#include "tressmor_resources.h"

#include <mutex>

void tressmorRegisterResources()
{
    // Two effects may be made at once on different threads; the table list of
    // os_resources is not guarded, so the one registration is.
    static std::once_flag registered;
    std::call_once(registered, [] { osAddResourceTable(&kTressmorArtwork); });
}
