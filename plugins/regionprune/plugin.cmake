tessel_plugin(regionprune SOURCES ${CMAKE_CURRENT_LIST_DIR}/regionprune_entry.cpp LIBS tessel_region ALIASES ${ALIASES_REGION})
