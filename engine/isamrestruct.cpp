// Restructure, reindex, rebuild and reorganisation of whole fileblocks.
#include "engine/isamint.h"
