// What the other layers of the program use of the message dialogs: the
// caption of the program's messages (TitreApplicationMessages,
// ui/dialogues/VclDialogue.h), the application's version text of the message bands,
// and whether a message dialog is on screen (TOLCustomMessage::MessageOuvert,
// ui/dialogues/OLMessages.h). The messages themselves go through the user-interface
// service (runtime/InterfaceUtilisateur.h).
#pragma once

#include "ui/dialogues/OLMessages.h"
#include "ui/dialogues/VclDialogue.h"
