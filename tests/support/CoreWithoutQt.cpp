// Built with the usage requirements of the highest core library (webservice/,
// which reaches every folder below it): the folders under ui/ and shell/
// must not see the Qt headers, so that none of them includes Qt by accident.
#if __has_include(<QtCore/qglobal.h>) || __has_include(<QtCore>) || __has_include(<QObject>)
#error "Qt headers are visible to the core libraries: link Qt privately"
#endif
