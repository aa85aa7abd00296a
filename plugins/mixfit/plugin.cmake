tessel_plugin(mixfit SOURCES ${CMAKE_CURRENT_LIST_DIR}/mixfit_entry.cpp LIBS tessel_region ALIASES ${ALIASES_SOLVER})
