// The program's form resources: text form descriptions shipped inside the
// program (resources/aide/<name>.dfm, embedded at build time), read by
// name. Each describes a document dialog (TOLTraductionEditeur): the help
// pages of the screens, named by the screens' help identifiers.
//
// A description, in the text form of the toolkit's form descriptions:
//
//   object <name>: <class>
//     <property> = <value>
//     ...
//   end
//
// one property a line, indented; a value is an integer (-12), an
// identifier (True, OLAide) or a text: pieces in single quotes (a quote
// inside doubled: 'l''aide') and character codes (#233, 0 to 255),
// written next to each other ('caf'#233), and continued on the following
// lines after a "+" that ends a line; a long text may start on the line
// after its "=". Texts are Windows-1252. Nested
// objects, lists, sets and binary data are not part of this form.
//
// Main thread or any thread: the resources are constant.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct TProprieteForme {
    enum class TGenre : std::uint8_t { Entier, Identifiant, Texte };
    std::string Nom;
    TGenre Genre = TGenre::Texte;
    // The text or the identifier; empty for an integer.
    std::string Texte;
    long long Entier = 0;
};

struct TDescriptionForme {
    std::string Nom;
    std::string Classe;
    // In the order of the description.
    std::vector<TProprieteForme> Proprietes;
    // The property of that name (case ignored); null when absent.
    const TProprieteForme* Propriete(std::string_view nom) const;
};

// A description that cannot be read: what is wrong and on which line.
class EDescriptionForme : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a description; throws EDescriptionForme on any other shape.
TDescriptionForme LireDescriptionForme(std::string_view texte);

// The description of that name among the program's form resources; empty
// when there is none. The text lives as long as the program.
std::optional<std::string_view> RessourceForme(std::string_view nom);
// The names of the program's form resources, in alphabetical order.
std::vector<std::string> NomsRessourcesFormes();

// The title of the form resource of that name (its "Titre" property);
// empty when there is no such resource, no title, or the resource cannot
// be read. Never throws.
std::string TitreRessourceForme(std::string_view nom);
