// A result tree as one message text, and its display through the message
// service.
#pragma once

#include <string>

class IResultat;
class TObject;
class TResultat;

// The result's text; when it has descendants: CR LF CR LF "Détail :" CR LF,
// then for each descendant (depth first) CR LF and its own text.
std::string TexteResultat(TResultat* resultat);
// With IgnorerAnnulation and a cancellation: nothing shown, 1. Otherwise
// the text, genre 0 for an error, 3 otherwise, OK only, shown at once.
int AfficherResultat(TResultat* resultat, const std::string& Titre, bool IgnorerAnnulation);
// The same for an object: its result, when it is one (nothing shown and 1
// otherwise).
int AfficherObjetResultat(TObject* objet, const std::string& Titre, bool IgnorerAnnulation);
