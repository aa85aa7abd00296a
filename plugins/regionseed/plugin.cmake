tessel_plugin(regionseed SOURCES ${CMAKE_CURRENT_LIST_DIR}/regionseed_entry.cpp LIBS tessel_region ALIASES ${ALIASES_SOLVER})
