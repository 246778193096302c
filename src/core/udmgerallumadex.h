#pragma once
// The court-file data module: entity filters, text helpers of the court's files, mapping tables,
// LicitaCon sent-status queries and report SQL builders.

#include <QObject>

class TdmGeralLumadex : public QObject {
    Q_OBJECT
public:
    explicit TdmGeralLumadex(QObject *owner = nullptr);
};

// The process-wide instance, created at start-up.
extern TdmGeralLumadex *dmGeralLumadex;
