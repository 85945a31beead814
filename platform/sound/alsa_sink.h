// The sink that plays through the ALSA "default" device.
#pragma once

#include "platform/sound/sound.h"

// One for the whole program. A new sound stops one still playing without wait; a missing or busy
// device or an unreadable file plays nothing, silently (ALSA's own messages are switched off).
TSoundSink& DeviceSoundSink();
