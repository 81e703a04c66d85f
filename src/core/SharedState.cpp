/*
 * Empties the shared texts and gives the shared numbers and flags their start values.
 */
#include "core/SharedState.h"

void resetSharedState()
{
    gCRLF.clear();
    gWinDir.clear();
    gTaskManager.clear();
    gTaskManagerGiven = false;
    gConfirmDeletes = 0;
    gLastLoadedIndex = 0;
    gLastSavedIndex = -1;
    gMainListIndex = 0;
    gListChanged = 0;
    gEditIndex = 0;
}
