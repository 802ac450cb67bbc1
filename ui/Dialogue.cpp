#include "ui/Dialogue.h"

std::string TitreApplicationMessages = "quarzel-svcw";
int TOLCustomMessage::NombreMessagesOuverts = 0;
