# SPDX-License-Identifier: MIT
*** Settings ***
Documentation     Login tests for the shop front end.
...               Runs against a local test server.
Library           SeleniumLibrary    timeout=10s
Library           Collections
Resource          common/keywords.resource
Suite Setup       Open Shop Browser
Suite Teardown    Close All Browsers
Test Tags         smoke    login

*** Variables ***
${SERVER}         localhost:8080
${BROWSER}        headlessfirefox
${DELAY}          0.2
@{USERS}          alice    bob    carol
&{CREDENTIALS}    alice=secret1    bob=secret2
${LOGIN URL}      http://${SERVER}/login

*** Test Cases ***
Valid Login
    [Documentation]    A known user can log in.
    [Tags]    critical
    Open Login Page
    Input Username    alice
    Input Password    ${CREDENTIALS}[alice]
    Submit Credentials
    Welcome Page Should Be Open

Invalid Passwords Are Rejected
    [Template]    Login Should Fail With
    alice    wrong
    bob      ${EMPTY}
    # TODO: add a locked account

Every User Can Log In
    FOR    ${user}    IN    @{USERS}
        Log    Trying ${user}
        IF    '${user}' == 'carol'
            Skip    carol has no password yet
        ELSE IF    $user == 'bob'
            Log To Console    bob\tfound
        ELSE
            Continue For Loop If    False
        END
    END

Counting Attempts
    ${count}=    Set Variable    ${0}
    WHILE    ${count} < 3
        ${count}=    Evaluate    ${count} + 1
    END
    FOR    ${index}    IN RANGE    5
        Log    ${index}
    END
    TRY
        Fail    on purpose
    EXCEPT    on purpose
        Log    caught it    # an inline comment
    FINALLY
        Log    always
    END

Shopping As A Customer
    Given the user is logged in
    When the user adds "coffee" to the cart
    Then the cart should contain 1 item

*** Keywords ***
Open Shop Browser
    Open Browser    ${LOGIN URL}    ${BROWSER}
    Set Selenium Speed    ${DELAY}

Login Should Fail With
    [Arguments]    ${username}    ${password}
    Input Username    ${username}
    Input Password    ${password}
    Submit Credentials
    Page Should Contain    Invalid \${username} or password
    [Teardown]    Go To    ${LOGIN URL}

Input Username
    [Arguments]    ${name}
    Input Text    id=username    ${name}
    RETURN    ${name}

*** Comments ***
Anything here is ignored by the runner.
FIXME: the suite needs a teardown for the cart.
