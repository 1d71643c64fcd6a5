#pragma once

#include <QString>
#include <QStringList>

// The print service (CUPS) as the program hands it its jobs: the state of a queue, a PDF file
// sent as one job, and what became of that job. Every failure is a UserError with a Russian
// message that names the printer and the cause.

struct QueueStatus {
    bool serviceReachable = false;  // the print service answered
    bool exists = false;            // it has a queue of that name
    bool accepting = false;         // the queue takes new jobs
    bool stopped = false;           // the printer is stopped (paused) in the service
    QString stateMessage;           // what the service says of the printer, if anything
    QStringList reasons;            // printer-state-reasons, "none" left out
    QString serviceError;           // why the service could not be asked
};

// Asks the print service about a queue.
QueueStatus queryQueue(const QString& queue);

// Throws UserError when the queue cannot take a job now: no print service, no such queue, a
// queue that rejects jobs, a stopped printer.
void ensureQueueTakesJobs(const QString& queue, const QString& title);

// The options of every job: the blank's A4 sheet at 100 %, one page per sheet, so that no queue
// default (its paper, fitting or scaling to the page, several pages per sheet) moves a cell.
QStringList blankJobOptions(int copies);

// Sends a PDF file to the queue as one job with this title and blankJobOptions, then follows
// the job until the printer has it (done, or printing). A job the service refuses, cancels,
// aborts, holds, or leaves waiting at a stopped printer throws UserError; a job left in the
// queue that way is cancelled first, so that nothing prints later that was reported as not
// printed. Returns the job's number.
int spoolPdf(const QString& queue, const QString& pdfFile, const QString& title, int copies);
