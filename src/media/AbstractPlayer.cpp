#include "media/AbstractPlayer.h"  // gives moc the interface's signal
