// The lists of expense, refuel and top-up documents, each shared by its
// management, query and print windows. Deleting a card refuel gives its
// amount back to the card and the car, deleting a top-up takes its amount
// off the card and its cars, both in the deletion's transaction; a document
// deleted already (by another clerk meanwhile) is not deleted twice.
#pragma once

#include "core/data/doclist.h"

namespace korvane {

const DocKind& fyKind();
const DocKind& fyManageKind(); // modify (also a double click), delete
const DocKind& fyQueryKind();
const DocKind& fyPrintKind();

const DocKind& jyKind();
const DocKind& jyManageKind(); // delete only
const DocKind& jyQueryKind();
const DocKind& jyPrintKind();

const DocKind& czKind();
const DocKind& czManageKind(); // delete only
const DocKind& czQueryKind();
const DocKind& czPrintKind();

} // namespace korvane
