#pragma once

#include <fileio/ZEMRFileIOExport.h>
#include <fileio/ZEMRFileIniBase.h>

// The print-parameter file "ini\PrintParameter.ini" below the program directory.
class ZEMRFILEIO_EXPORT ZEMRFileIni : public ZEMRFileIniBase {
public:
    // The one instance.
    static ZEMRFileIni* GetFileIniObject();

    ZEMRFileIni(const ZEMRFileIni& other);
    ZEMRFileIni& operator=(const ZEMRFileIni& other);
    ~ZEMRFileIni();

private:
    ZEMRFileIni();

    static ZEMRFileIni* m_ini;
};
