// The message dialogs of the toolkit. Every message reaches them through
// the user-interface service (runtime/InterfaceUtilisateur.h); what is
// left here is theirs alone: the caption of the program's messages and
// the count of the message dialogs on screen.
#pragma once

#include <string>

// First part of the caption of the program's messages.
extern std::string TitreApplicationMessages;

// A message dialog of the toolkit is on screen. The state driver does not
// act while one is open. Dialogs count themselves with the guard below.
class TOLCustomMessage {
public:
    static bool MessageOuvert() { return NombreMessagesOuverts > 0; }
    static int NombreMessagesOuverts;

    struct Ouvert {
        Ouvert() { ++NombreMessagesOuverts; }
        ~Ouvert() { --NombreMessagesOuverts; }
        Ouvert(const Ouvert&) = delete;
        Ouvert& operator=(const Ouvert&) = delete;
    };
};
