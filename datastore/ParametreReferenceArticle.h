// TParametreReferenceArticle: a typed parameter holding an article
// reference. Nothing of the value goes on a stream (only the parameter's
// name, Reserve and flag): a parameter read back holds the null reference.
// Registered by class name only, under no type name.
#pragma once

#include "datastore/TypesBase.h"
#include "runtime/CustomParametre.h"

struct TMethodesParametreReferenceArticle {
    using Valeur = TypeReferenceArticle;
    static Valeur Zero() { return ReferenceArticleNulle; }
    static Valeur Copier(const Valeur& v) { return v; }
    static void Ecrire(const Valeur&, IFormatter&, const TCustomFormatSerialisation*) {}
    static void Lire(IFormatter&, const TCustomFormatSerialisation*, Valeur& v) { v = ReferenceArticleNulle; }
    // "Table" (the table's own trace) and "IndiceArticle" lines, none for a
    // reference without table or article.
    static std::string Tracer(const Valeur& v, TCustomTraceur& t);
};

QZ_DECLARER_PARAMETRE(TParametreReferenceArticle, TMethodesParametreReferenceArticle)

void InitialiserParametreReferenceArticle();
