// Qt's PDF writer stamps the document with the time of the run. A report must give the
// same bytes for the same project, so the stamp is replaced with a date of the project.
#pragma once

#include <QByteArray>

namespace wabrin {

// Rewrites the "/CreationDate (D:...)" entry of pdf to the given moment in UTC, keeping
// its length so that the cross-reference offsets stay right. False when there is none.
bool SetPdfCreationDate(QByteArray& pdf, int year, int month, int day, int hour, int minute,
                        int second);

} // namespace wabrin
