#include <QTest>
#include "TestMain.h"
class TestParamSet : public QObject {
    Q_OBJECT private slots : void none() {}
};
QUENDRAL_TEST_MAIN(TestParamSet)
#include "tst_paramset.moc"
