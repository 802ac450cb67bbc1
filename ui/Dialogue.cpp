// The message dialogs' state that the other layers set or read, apart from
// the dialogs themselves: the headless program links this file of ui/ and
// none of the widgets.
#include "ui/Dialogue.h"

std::string TitreApplicationMessages = "quarzel-svcw";
std::string TexteVersionApplication = "QUARZEL";
int TOLCustomMessage::NombreMessagesOuverts = 0;
