// The C libraries of the print service, the database clients and the JPEG codec, loaded when the
// program first calls into one of them instead of at start. Each function the program uses is
// defined here under its own name and signature (the library's header checks both) and passes
// the call on to the library, opened by its soname and looked up on the first call. The program
// links none of these libraries: a window that never prints or never reaches a database never
// loads them, and the start-up does not pay for mapping and relocating them and what they pull
// in (GnuTLS, Kerberos, Avahi, OpenSSL).
//
// A library opened here is the one Qt's database plugins load by the same soname, so a handle
// taken from a Qt driver (MYSQL*, sqlite3*, an ODBC handle) belongs to the same library.
//
// A function the program starts to use must be added below, or the link fails.

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include <cups/cups.h>
#include <jpeglib.h>
#include <mysql.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <QString>

#include "Errors.h"

namespace {

struct ClientLibrary {
    const char* soname;
    std::once_flag opened;
    void* handle = nullptr;
    QString failure;
};

ClientLibrary cups{"libcups.so.2", {}, nullptr, {}};
ClientLibrary mariadb{"libmariadb.so.3", {}, nullptr, {}};
ClientLibrary odbc{"libodbc.so.2", {}, nullptr, {}};
ClientLibrary sqlite{"libsqlite3.so.0", {}, nullptr, {}};
ClientLibrary jpeg{"libjpeg.so.62", {}, nullptr, {}};

// The address of `name` in `library`, the library opened on its first use (from any thread).
void* symbolOf(ClientLibrary& library, const char* name) {
    std::call_once(library.opened, [&library] {
        library.handle = dlopen(library.soname, RTLD_NOW | RTLD_LOCAL);
        if (!library.handle) library.failure = QString::fromLocal8Bit(dlerror());
    });
    if (!library.handle)
        throw UserError(QStringLiteral("Не удалось загрузить библиотеку %1: %2")
                            .arg(QString::fromLatin1(library.soname), library.failure));
    void* symbol = dlsym(library.handle, name);
    if (!symbol)
        throw UserError(QStringLiteral("В библиотеке %1 нет функции %2")
                            .arg(QString::fromLatin1(library.soname), QString::fromLatin1(name)));
    return symbol;
}

template <typename F>
struct ResultOf;
template <typename R, typename... A>
struct ResultOf<R (*)(A...)> {
    using type = R;
};

template <typename F>
F resolve(ClientLibrary& library, const char* name) {
    return reinterpret_cast<F>(symbolOf(library, name));
}

}  // namespace

// Defines `name` with the parameters `params` (as the header declares them) to call the
// library's own function with `args`; the address is looked up once.
#define QUENDRAL_ON_FIRST_USE(library, name, params, args)                 \
    ResultOf<decltype(&name)>::type name params {                          \
        static const auto real = resolve<decltype(&name)>(library, #name); \
        return real args;                                                  \
    }

// The print service.
QUENDRAL_ON_FIRST_USE(cups, cupsAddOption,
                      (const char* name, const char* value, int num_options,
                       cups_option_t** options),
                      (name, value, num_options, options))
QUENDRAL_ON_FIRST_USE(cups, cupsCancelJob2,
                      (http_t * http, const char* name, int job_id, int purge),
                      (http, name, job_id, purge))
QUENDRAL_ON_FIRST_USE(cups, cupsCopyDestInfo, (http_t * http, cups_dest_t* dest), (http, dest))
QUENDRAL_ON_FIRST_USE(cups, cupsDoRequest, (http_t * http, ipp_t* request, const char* resource),
                      (http, request, resource))
QUENDRAL_ON_FIRST_USE(cups, cupsEncryption, (void), ())
QUENDRAL_ON_FIRST_USE(cups, cupsFreeDestInfo, (cups_dinfo_t * dinfo), (dinfo))
QUENDRAL_ON_FIRST_USE(cups, cupsFreeDests, (int num_dests, cups_dest_t* dests), (num_dests, dests))
QUENDRAL_ON_FIRST_USE(cups, cupsFreeOptions, (int num_options, cups_option_t* options),
                      (num_options, options))
QUENDRAL_ON_FIRST_USE(cups, cupsGetDestMediaByName,
                      (http_t * http, cups_dest_t* dest, cups_dinfo_t* dinfo, const char* media,
                       unsigned flags, cups_size_t* size),
                      (http, dest, dinfo, media, flags, size))
QUENDRAL_ON_FIRST_USE(cups, cupsGetNamedDest,
                      (http_t * http, const char* name, const char* instance),
                      (http, name, instance))
QUENDRAL_ON_FIRST_USE(cups, cupsLastError, (void), ())
QUENDRAL_ON_FIRST_USE(cups, cupsLastErrorString, (void), ())
QUENDRAL_ON_FIRST_USE(cups, cupsPrintFile2,
                      (http_t * http, const char* name, const char* filename, const char* title,
                       int num_options, cups_option_t* options),
                      (http, name, filename, title, num_options, options))
QUENDRAL_ON_FIRST_USE(cups, cupsServer, (void), ())
QUENDRAL_ON_FIRST_USE(cups, cupsUser, (void), ())
QUENDRAL_ON_FIRST_USE(cups, httpAssembleURI,
                      (http_uri_coding_t encoding, char* uri, int urilen, const char* scheme,
                       const char* username, const char* host, int port, const char* resource),
                      (encoding, uri, urilen, scheme, username, host, port, resource))
QUENDRAL_ON_FIRST_USE(cups, httpClose, (http_t * http), (http))
QUENDRAL_ON_FIRST_USE(cups, httpConnect2,
                      (const char* host, int port, http_addrlist_t* addrlist, int family,
                       http_encryption_t encryption, int blocking, int msec, int* cancel),
                      (host, port, addrlist, family, encryption, blocking, msec, cancel))
QUENDRAL_ON_FIRST_USE(cups, ippAddString,
                      (ipp_t * ipp, ipp_tag_t group, ipp_tag_t value_tag, const char* name,
                       const char* language, const char* value),
                      (ipp, group, value_tag, name, language, value))
QUENDRAL_ON_FIRST_USE(cups, ippAddStrings,
                      (ipp_t * ipp, ipp_tag_t group, ipp_tag_t value_tag, const char* name,
                       int num_values, const char* language, const char* const* values),
                      (ipp, group, value_tag, name, num_values, language, values))
QUENDRAL_ON_FIRST_USE(cups, ippDelete, (ipp_t * ipp), (ipp))
QUENDRAL_ON_FIRST_USE(cups, ippFindAttribute, (ipp_t * ipp, const char* name, ipp_tag_t value_tag),
                      (ipp, name, value_tag))
QUENDRAL_ON_FIRST_USE(cups, ippGetBoolean, (ipp_attribute_t * attr, int element), (attr, element))
QUENDRAL_ON_FIRST_USE(cups, ippGetCount, (ipp_attribute_t * attr), (attr))
QUENDRAL_ON_FIRST_USE(cups, ippGetInteger, (ipp_attribute_t * attr, int element), (attr, element))
QUENDRAL_ON_FIRST_USE(cups, ippGetString,
                      (ipp_attribute_t * attr, int element, const char** language),
                      (attr, element, language))
QUENDRAL_ON_FIRST_USE(cups, ippNewRequest, (ipp_op_t op), (op))
QUENDRAL_ON_FIRST_USE(cups, ippPort, (void), ())

// The URI with its resource part formatted as printf does, then assembled by httpAssembleURI
// (as the library itself does it).
http_uri_status_t httpAssembleURIf(http_uri_coding_t encoding, char* uri, int urilen,
                                   const char* scheme, const char* username, const char* host,
                                   int port, const char* resourcef, ...) {
    char resource[1024];
    va_list ap;
    va_start(ap, resourcef);
    const int length = std::vsnprintf(resource, sizeof(resource), resourcef, ap);
    va_end(ap);
    if (length < 0 || length >= int(sizeof(resource))) {
        if (uri && urilen > 0) *uri = '\0';
        return HTTP_URI_STATUS_BAD_RESOURCE;
    }
    return httpAssembleURI(encoding, uri, urilen, scheme, username, host, port, resource);
}

// The MariaDB client.
QUENDRAL_ON_FIRST_USE(mariadb, mariadb_cancel, (MYSQL * mysql), (mysql))
QUENDRAL_ON_FIRST_USE(mariadb, mysql_close, (MYSQL * sock), (sock))
QUENDRAL_ON_FIRST_USE(mariadb, mysql_errno, (MYSQL * mysql), (mysql))
QUENDRAL_ON_FIRST_USE(mariadb, mysql_error, (MYSQL * mysql), (mysql))
QUENDRAL_ON_FIRST_USE(mariadb, mysql_fetch_fields, (MYSQL_RES * res), (res))
QUENDRAL_ON_FIRST_USE(mariadb, mysql_fetch_lengths, (MYSQL_RES * result), (result))
QUENDRAL_ON_FIRST_USE(mariadb, mysql_fetch_row, (MYSQL_RES * result), (result))
QUENDRAL_ON_FIRST_USE(mariadb, mysql_field_count, (MYSQL * mysql), (mysql))
QUENDRAL_ON_FIRST_USE(mariadb, mysql_free_result, (MYSQL_RES * result), (result))
QUENDRAL_ON_FIRST_USE(mariadb, mysql_get_socket, (MYSQL * mysql), (mysql))
QUENDRAL_ON_FIRST_USE(mariadb, mysql_get_ssl_cipher, (MYSQL * mysql), (mysql))
QUENDRAL_ON_FIRST_USE(mariadb, mysql_init, (MYSQL * mysql), (mysql))
QUENDRAL_ON_FIRST_USE(mariadb, mysql_num_fields, (MYSQL_RES * res), (res))
QUENDRAL_ON_FIRST_USE(mariadb, mysql_options,
                      (MYSQL * mysql, enum mysql_option option, const void* arg),
                      (mysql, option, arg))
QUENDRAL_ON_FIRST_USE(mariadb, mysql_query, (MYSQL * mysql, const char* q), (mysql, q))
QUENDRAL_ON_FIRST_USE(mariadb, mysql_real_connect,
                      (MYSQL * mysql, const char* host, const char* user, const char* passwd,
                       const char* db, unsigned int port, const char* unix_socket,
                       unsigned long clientflag),
                      (mysql, host, user, passwd, db, port, unix_socket, clientflag))
QUENDRAL_ON_FIRST_USE(mariadb, mysql_real_query,
                      (MYSQL * mysql, const char* q, unsigned long length), (mysql, q, length))
QUENDRAL_ON_FIRST_USE(mariadb, mysql_ssl_set,
                      (MYSQL * mysql, const char* key, const char* cert, const char* ca,
                       const char* capath, const char* cipher),
                      (mysql, key, cert, ca, capath, cipher))
QUENDRAL_ON_FIRST_USE(mariadb, mysql_thread_id, (MYSQL * mysql), (mysql))
QUENDRAL_ON_FIRST_USE(mariadb, mysql_use_result, (MYSQL * mysql), (mysql))

// Passes the option on with its one value: every option the program sets through this call
// (time-outs, TLS enforcement and verification) takes a single pointer.
int mysql_optionsv(MYSQL* mysql, enum mysql_option option, ...) {
    static const auto real = resolve<decltype(&mysql_optionsv)>(mariadb, "mysql_optionsv");
    va_list ap;
    va_start(ap, option);
    void* value = va_arg(ap, void*);
    va_end(ap);
    return real(mysql, option, value);
}

// The ODBC driver manager.
QUENDRAL_ON_FIRST_USE(odbc, SQLCancelHandle, (SQLSMALLINT HandleType, SQLHANDLE InputHandle),
                      (HandleType, InputHandle))
QUENDRAL_ON_FIRST_USE(odbc, SQLGetConnectAttr,
                      (SQLHDBC ConnectionHandle, SQLINTEGER Attribute, SQLPOINTER Value,
                       SQLINTEGER BufferLength, SQLINTEGER* StringLength),
                      (ConnectionHandle, Attribute, Value, BufferLength, StringLength))
QUENDRAL_ON_FIRST_USE(odbc, SQLGetInfo,
                      (SQLHDBC ConnectionHandle, SQLUSMALLINT InfoType, SQLPOINTER InfoValue,
                       SQLSMALLINT BufferLength, SQLSMALLINT* StringLength),
                      (ConnectionHandle, InfoType, InfoValue, BufferLength, StringLength))

// SQLite.
QUENDRAL_ON_FIRST_USE(sqlite, sqlite3_column_decltype, (sqlite3_stmt * stmt, int column),
                      (stmt, column))
QUENDRAL_ON_FIRST_USE(sqlite, sqlite3_column_value, (sqlite3_stmt * stmt, int column),
                      (stmt, column))
QUENDRAL_ON_FIRST_USE(sqlite, sqlite3_errmsg, (sqlite3 * db), (db))
QUENDRAL_ON_FIRST_USE(sqlite, sqlite3_step, (sqlite3_stmt * stmt), (stmt))
QUENDRAL_ON_FIRST_USE(sqlite, sqlite3_value_blob, (sqlite3_value * value), (value))
QUENDRAL_ON_FIRST_USE(sqlite, sqlite3_value_bytes, (sqlite3_value * value), (value))
QUENDRAL_ON_FIRST_USE(sqlite, sqlite3_value_double, (sqlite3_value * value), (value))
QUENDRAL_ON_FIRST_USE(sqlite, sqlite3_value_int64, (sqlite3_value * value), (value))
QUENDRAL_ON_FIRST_USE(sqlite, sqlite3_value_text, (sqlite3_value * value), (value))
QUENDRAL_ON_FIRST_USE(sqlite, sqlite3_value_type, (sqlite3_value * value), (value))

// The JPEG codec.
QUENDRAL_ON_FIRST_USE(jpeg, jpeg_CreateCompress,
                      (j_compress_ptr cinfo, int version, size_t structsize),
                      (cinfo, version, structsize))
QUENDRAL_ON_FIRST_USE(jpeg, jpeg_CreateDecompress,
                      (j_decompress_ptr cinfo, int version, size_t structsize),
                      (cinfo, version, structsize))
QUENDRAL_ON_FIRST_USE(jpeg, jpeg_destroy_compress, (j_compress_ptr cinfo), (cinfo))
QUENDRAL_ON_FIRST_USE(jpeg, jpeg_destroy_decompress, (j_decompress_ptr cinfo), (cinfo))
QUENDRAL_ON_FIRST_USE(jpeg, jpeg_finish_compress, (j_compress_ptr cinfo), (cinfo))
QUENDRAL_ON_FIRST_USE(jpeg, jpeg_finish_decompress, (j_decompress_ptr cinfo), (cinfo))
QUENDRAL_ON_FIRST_USE(jpeg, jpeg_read_header, (j_decompress_ptr cinfo, boolean require_image),
                      (cinfo, require_image))
QUENDRAL_ON_FIRST_USE(jpeg, jpeg_read_scanlines,
                      (j_decompress_ptr cinfo, JSAMPARRAY scanlines, JDIMENSION max_lines),
                      (cinfo, scanlines, max_lines))
QUENDRAL_ON_FIRST_USE(jpeg, jpeg_set_defaults, (j_compress_ptr cinfo), (cinfo))
QUENDRAL_ON_FIRST_USE(jpeg, jpeg_set_quality,
                      (j_compress_ptr cinfo, int quality, boolean force_baseline),
                      (cinfo, quality, force_baseline))
QUENDRAL_ON_FIRST_USE(jpeg, jpeg_start_compress, (j_compress_ptr cinfo, boolean write_all_tables),
                      (cinfo, write_all_tables))
QUENDRAL_ON_FIRST_USE(jpeg, jpeg_start_decompress, (j_decompress_ptr cinfo), (cinfo))
QUENDRAL_ON_FIRST_USE(jpeg, jpeg_std_error, (struct jpeg_error_mgr * err), (err))
QUENDRAL_ON_FIRST_USE(jpeg, jpeg_stdio_dest, (j_compress_ptr cinfo, FILE* outfile),
                      (cinfo, outfile))
QUENDRAL_ON_FIRST_USE(jpeg, jpeg_stdio_src, (j_decompress_ptr cinfo, FILE* infile), (cinfo, infile))
QUENDRAL_ON_FIRST_USE(jpeg, jpeg_write_scanlines,
                      (j_compress_ptr cinfo, JSAMPARRAY scanlines, JDIMENSION num_lines),
                      (cinfo, scanlines, num_lines))
