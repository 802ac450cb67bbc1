// The site rules of a course examination: when the base works with several
// sites, placing a course must leave its teachers and classes the time to
// go from one site to another.
//   19 no pause between two courses on different sites
//   20 not enough travel time between two sites
//   21 too many site changes in a day
//   22 a forbidden travel over several days or weeks
//   23 the rooms of the course lie on several sites in the same weeks
//
// Main thread only.
#pragma once

#include "runtime/Domaine.h"

#include <cstdint>
#include <memory>

class TValPlaces;

class TContraintesSites {
public:
    virtual ~TContraintesSites() = default;
    // For each resource of the course, the resource and its course relation
    // current; `semaines` the resource's weeks in the course.
    virtual void AppliquerRessource(const TypeDomaineHebdomadaire& semaines) = 0;
};

// The site rules of the current course over `semaines` writing into
// `table`; nullptr when sites are not managed, when no teacher, diploma,
// tutorial group or option takes part in the course, or when the course
// uses no site in those weeks. When the course's rooms lie on several
// sites, their prohibitions are written at once. `etatsFixes` and
// `semainesTelles` as for CalculerValPlaces.
std::unique_ptr<TContraintesSites> CreerContraintesSites(TValPlaces& table, const TypeDomaineHebdomadaire& semaines,
                                                         uint8_t etatsFixes, bool semainesTelles);
